// The text layer's files: the GBK code page, the sequential reader, the
// record writer and the safe ways of writing a file, in one include.
#pragma once

#include "textio/errors.h"
#include "textio/files.h"
#include "textio/gbk.h"
#include "textio/reader.h"
#include "textio/records.h"
