#pragma once

#include <streambuf>
#include <string>

// A stream buffer that writes to a file descriptor and keeps the error of a write that failed,
// so that the program can say why its output was lost ("No space left on device"), which the
// standard streams do not tell.
class DescriptorOutput : public std::streambuf {
  public:
    explicit DescriptorOutput(int fd);
    ~DescriptorOutput() override;
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;

    // The error of the first write that failed, or 0.
    int error() const { return m_error; }

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;

  private:
    bool drain();
    bool writeAll(const char* data, std::size_t size);

    int m_fd;
    int m_error = 0;
    std::string m_buffer;
};
