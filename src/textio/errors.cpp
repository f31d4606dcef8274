/*
 * Builds the messages that failed file reads and writes carry. A system error number becomes
 * Chinese text through a table, callers put that text into a cause, and the exception constructors
 * prefix the file name, and for reads the line, to form what().
 */
#include "textio/errors.h"

#include <cerrno>

namespace kv {

namespace {

std::string withLine(const std::string& file, int line, const std::string& what) {
  if (line <= 0) return file + "：" + what;
  return file + "，第" + std::to_string(line) + "行：" + what;
}

}  // namespace

std::string systemErrorText(int err) {
  // A table rather than a switch: some numbers share a value on some
  // systems (EAGAIN and EWOULDBLOCK, ENOTSUP and EOPNOTSUPP).
  static const struct {
    int err;
    const char* text;
  } texts[] = {
      {ENOENT, "文件或文件夹不存在"},
      {EACCES, "没有访问权限"},
      {EPERM, "没有访问权限"},
      {ENOSPC, "磁盘空间不足"},
      {EDQUOT, "超出了磁盘配额"},
      {EFBIG, "文件超过允许的大小"},
      {EIO, "读写设备出错"},
      {EROFS, "文件系统只读"},
      {EISDIR, "这是一个文件夹"},
      {ENOTDIR, "路径中有一项不是文件夹"},
      {EMFILE, "打开的文件太多"},
      {ENFILE, "打开的文件太多"},
      {ENAMETOOLONG, "文件名太长"},
      {ELOOP, "符号链接太多或成环"},
      {ETXTBSY, "文件正被执行，不能写入"},
      {EBUSY, "设备或文件正忙"},
      {ENXIO, "设备不存在，或管道没有读取的一方"},
      {EAGAIN, "资源暂时不可用，请稍后再试"},
      {EWOULDBLOCK, "资源暂时不可用，请稍后再试"},
      {EEXIST, "文件已存在"},
      {EINVAL, "参数无效，文件系统不支持这一操作"},
      {ENODEV, "没有这样的设备，或设备不支持这一操作"},
      {ESTALE, "网络文件已失效，请重新打开"},
      {EXDEV, "不能跨文件系统移动"},
      {ENOTEMPTY, "文件夹不是空的"},
      {EINTR, "操作被中断"},
      {ENOMEM, "内存不足"},
      {ENOLCK, "无法给文件加锁"},
      {EOPNOTSUPP, "文件系统不支持这一操作"},
      {ENOTSUP, "文件系统不支持这一操作"},
      {ETIMEDOUT, "操作超时"},
      {ENOTCONN, "网络连接已断开"},
      {ECONNRESET, "网络连接已断开"},
      {EHOSTUNREACH, "网络主机无法到达"},
      {EBADF, "文件句柄无效"},
      {EPIPE, "管道已断开"},
      {ESPIPE, "不能在其中定位（不是普通文件）"},
      {EOVERFLOW, "文件太大，无法处理"},
      {EMLINK, "链接太多"},
      {ECANCELED, "操作已取消"},
      {EDEADLK, "加锁会造成死锁"},
  };
  // The first match wins, so numbers that coincide on a system must keep the same text in both
  // entries.
  for (const auto& t : texts)
    if (t.err == err) return t.text;
  return "系统错误（错误号 " + std::to_string(err) + "）";
}

// The base is initialised before the members, so the message is composed while file and what still
// hold their text; only then are they moved.
ReadError::ReadError(std::string file, int line, std::string what)
    : std::runtime_error(withLine(file, line, what)),
      file_(std::move(file)),
      line_(line),
      cause_(std::move(what)) {}

// The number is kept only for callers to test and does not appear in the message by itself.
WriteError::WriteError(std::string file, std::string what, int error)
    : std::runtime_error(file + "：" + what),
      file_(std::move(file)),
      cause_(std::move(what)),
      error_(error) {}

}  // namespace kv
