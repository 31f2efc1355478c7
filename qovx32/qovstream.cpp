/*
 * Implements the console and file output streams. The console stream writes straight to stdout and
 * flushes at each lineFeed. The file stream only collects text, converting each LF to CR LF, and
 * touches the file in close, so a write error shows up as close's result.
 */
#include "qovstream.h"

namespace qovx {

void ConsoleOutStream::write(std::string_view data)
{
    std::fwrite(data.data(), 1, data.size(), stdout);
}

void ConsoleOutStream::lineFeed()
{
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A failed fopen leaves file_ null, which isOpen reports and close answers with false.
FileOutStream::FileOutStream(const char* path)
    : file_(std::fopen(path, "wb"))
{
}

FileOutStream::~FileOutStream()
{
    // Only closes the handle; text collected but never passed to close is not written.
    if (file_)
        std::fclose(file_);
}

void FileOutStream::write(std::string_view data)
{
    // Text mode: every line feed in the data is stored as CR LF too.
    std::size_t start = 0;
    // Example: "a\nb" appends "a", then "\r\n", and after the loop the remaining "b".
    for (std::size_t lf = data.find('\n'); lf != std::string_view::npos; lf = data.find('\n', start)) {
        text_.append(data.substr(start, lf - start));
        text_ += "\r\n";
        start = lf + 1;
    }
    text_.append(data.substr(start));
}

bool FileOutStream::close()
{
    if (!file_)
        return false;
    bool ok = std::fwrite(text_.data(), 1, text_.size(), file_) == text_.size();
    // fflush and fclose are evaluated before `&& ok`, so they run even after an earlier failure,
    // and ok stays false once any step fails.
    ok = std::fflush(file_) == 0 && ok;
    ok = std::fclose(file_) == 0 && ok;
    // A null file_ keeps the destructor from closing the handle again and makes a second close
    // return false.
    file_ = nullptr;
    return ok;
}

}  // namespace qovx
