// The calculation report of a stored sample: every formula with its numbers,
// written from the sample's values and the rows the user confirmed. The
// writers also set the means and results they print, so the summary row
// that follows takes the same numbers.
#pragma once

#include "soillab/calc.h"
#include "soillab/state.h"
#include "textio/textfile.h"

namespace kv::soil {

void Write_Calculate(RecordWriter& f, SoilRecord& s, const ConfirmedRows& confirmed);
void Write_Gs_Mean(RecordWriter& f, SoilRecord& s, const ConfirmedRows& confirmed);
void Write_Rho_Mean(RecordWriter& f, SoilRecord& s, const ConfirmedRows& confirmed);
void Write_W_Mean(RecordWriter& f, SoilRecord& s, const ConfirmedRows& confirmed);
void Write_Limits(RecordWriter& f, SoilRecord& s, const ConfirmedRows& confirmed);
void Write_Result(RecordWriter& f, SoilRecord& s);

}  // namespace kv::soil
