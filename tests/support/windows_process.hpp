// Windows only: starts a program with CreateProcessW as a Windows shell would, its arguments
// quoted for the C runtime and its standard streams redirected to files.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace korvel::test {

// The tests write their strings in UTF-8, and a lone surrogate as the three bytes UTF-8 would
// give it ("\xED\xA0\x80" for U+D800), so that a test can pass one in an argument; the system's
// own conversion would make it U+FFFD.
inline std::wstring WideFromUtf8(const std::string& text) {
  std::wstring wide;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (i + length > text.size()) break;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) code = code << 6 | (byte(i + k) & 0x3F);
    if (code >= 0x10000) {
      wide += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
      wide += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      wide += static_cast<wchar_t>(code);
    }
    i += length;
  }
  return wide;
}

// One argument quoted so that CommandLineToArgvW and the C runtime give it back unchanged:
// backslashes double only before a quote or the closing quote.
inline std::wstring QuoteArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

// A program started as a Windows shell starts it, its standard streams redirected: input from a
// file or a pipe the test writes, output and errors into files (or output nowhere).
class WindowsProcess {
 public:
  struct Streams {
    std::string inputFile;   // empty: a pipe, written with Input()
    std::string outputFile;  // empty: no standard output at all
    std::string errorFile;
  };

  WindowsProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::string& workingDirectory, const Streams& streams) {
    const std::wstring wideProgram = WideFromUtf8(program);
    std::wstring commandLine = QuoteArgument(wideProgram);
    for (const std::string& arg : args) commandLine += L" " + QuoteArgument(WideFromUtf8(arg));
    const std::wstring wideDirectory = WideFromUtf8(workingDirectory);

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE in = INVALID_HANDLE_VALUE;
    if (streams.inputFile.empty()) {
      // Only the child's end is inherited.
      if (!CreatePipe(&in, &input_, &inherit, 0)) return;
      SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    } else {
      in = Open(streams.inputFile, false);
    }
    const HANDLE out =
        streams.outputFile.empty() ? INVALID_HANDLE_VALUE : Open(streams.outputFile, true);
    const HANDLE err = Open(streams.errorFile, true);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    if (in == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) startError_ = GetLastError();
    // Under Wine a start now and then fails while the server is busy with other processes: a
    // few tries tell that apart from a program that cannot be started.
    for (int attempt = 0; attempt < 3 && process_ == nullptr && startError_ == 0; ++attempt) {
      if (attempt > 0) Sleep(200);
      if (CreateProcessW(wideProgram.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                         nullptr, wideDirectory.empty() ? nullptr : wideDirectory.c_str(), &startup,
                         &process)) {
        CloseHandle(process.hThread);
        process_ = process.hProcess;
      } else if (attempt == 2) {
        startError_ = GetLastError();
      }
    }
    for (HANDLE handle : {in, out, err}) {
      if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
  }
  WindowsProcess(const WindowsProcess&) = delete;
  WindowsProcess& operator=(const WindowsProcess&) = delete;
  ~WindowsProcess() {
    Wait();
    if (process_ != nullptr) CloseHandle(process_);
  }

  void Input(const std::string& bytes) {
    DWORD written = 0;
    if (input_ != INVALID_HANDLE_VALUE &&
        !WriteFile(input_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
      CloseInput();
    }
  }
  void CloseInput() {
    if (input_ != INVALID_HANDLE_VALUE) CloseHandle(input_);
    input_ = INVALID_HANDLE_VALUE;
  }

  // Why the program could not be started (a Windows error code), 0 when it was.
  DWORD StartError() const { return startError_; }

  // The exit status, or -1 when the program could not be started.
  int Wait() {
    CloseInput();
    DWORD status = 0;
    if (process_ == nullptr || WaitForSingleObject(process_, INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process_, &status)) {
      return -1;
    }
    return static_cast<int>(status);
  }

 private:
  static HANDLE Open(const std::string& path, bool forWriting) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(WideFromUtf8(path).c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       forWriting ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  HANDLE process_ = nullptr;
  HANDLE input_ = INVALID_HANDLE_VALUE;
  DWORD startError_ = 0;
};

}  // namespace korvel::test
