// Output streams the writer uses: a file in text mode (line feeds stored as CR LF), the process's
// standard output, and a string in memory.
#pragma once

#include "qovx32.h"

#include <cstdio>
#include <string>
#include <string_view>

struct QovOutStream {
    virtual ~QovOutStream() = default;
    virtual void write(std::string_view data) = 0;
    // A line break; streams that show output live flush here.
    virtual void lineFeed() = 0;
};

namespace qovx {

class StringOutStream final : public QovOutStream {
public:
    void write(std::string_view data) override { text_.append(data); }
    void lineFeed() override { text_.push_back('\n'); }
    const std::string& text() const { return text_; }
    std::string& text() { return text_; }

private:
    std::string text_;
};

class ConsoleOutStream final : public QovOutStream {
public:
    void write(std::string_view data) override;
    void lineFeed() override;
};

// Collects the document and writes it on close, so a write error is seen and reported.
class FileOutStream final : public QovOutStream {
public:
    explicit FileOutStream(const char* path);
    ~FileOutStream() override;
    FileOutStream(const FileOutStream&) = delete;
    FileOutStream& operator=(const FileOutStream&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    void write(std::string_view data) override;
    void lineFeed() override { text_ += "\r\n"; }
    // Writes and closes; false if anything failed.
    bool close();

private:
    std::FILE* file_ = nullptr;
    std::string text_;
};

}  // namespace qovx
