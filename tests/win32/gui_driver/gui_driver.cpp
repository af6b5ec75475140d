// gui_driver: runs an installer and works its dialogs the way a user would, from a
// scenario file, so that shell scripts can test the real program under Wine.
//
//   gui_driver SCENARIO RESULT_FILE
//
// The scenario is read line by line; blank lines and lines starting with '#' are
// skipped. Each line is a verb and its arguments, the last argument taking the rest
// of the line:
//
//   start COMMAND_LINE          start the program (the current directory is ours)
//   wait CAPTION                wait (30 s) for a visible top-level window of the
//                               program with this caption; it becomes the current one
//   gone CAPTION                wait (30 s) until no such window is visible
//   text ID TEXT                control ID of the current window has exactly TEXT
//   contains ID TEXT            control ID's text contains TEXT (ID 0: any control)
//   lacks ID TEXT               control ID's text does not contain TEXT
//   enabled ID / disabled ID    the control is enabled / disabled
//   set ID TEXT                 replace control ID's text
//   click ID                    press button ID (posted: the program may work long)
//   log-contains TEXT           the start dialog's log (control 103) contains TEXT
//   wait-log TEXT               wait (30 s, polling every 2 ms) until the log contains
//                               TEXT: acts at a moment of the extraction, however fast
//   shot NAME                   save the current window as NAME.bmp
//   exit CODE [quiet]           wait (60 s) for the program's end and compare its exit
//                               code; with "quiet", no window of it may have been
//                               visible at any time since it started
//   sleep MS                    wait
//
// The first failing line ends the run: the program is then terminated. The result
// file receives "PASS" or "FAIL: <line>: <reason>"; the exit code is 0 or 1.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr DWORD kWaitMs = 30000;
constexpr DWORD kExitWaitMs = 60000;
constexpr DWORD kPollMs = 20;

PROCESS_INFORMATION program;
HWND current;
HWND startDialog;
bool windowSeen;

std::string Trim(const std::string &text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos)
    return "";
  size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Splits "verb rest" and "id rest".
void SplitFirst(const std::string &line, std::string *first, std::string *rest) {
  size_t blank = line.find(' ');
  *first = blank == std::string::npos ? line : line.substr(0, blank);
  *rest = blank == std::string::npos ? "" : Trim(line.substr(blank + 1));
}

struct FindData {
  const char *caption;
  HWND found;
};

BOOL CALLBACK FindProgramWindow(HWND window, LPARAM parameter) {
  auto *data = reinterpret_cast<FindData *>(parameter);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != program.dwProcessId || !IsWindowVisible(window))
    return TRUE;
  windowSeen = true;
  if (data->caption == nullptr)
    return TRUE;
  char text[512] = "";
  GetWindowTextA(window, text, sizeof(text));
  if (std::strcmp(text, data->caption) == 0) {
    data->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND FindVisible(const char *caption) {
  FindData data = {caption, nullptr};
  EnumWindows(FindProgramWindow, reinterpret_cast<LPARAM>(&data));
  return data.found;
}

bool ProgramRunning() { return WaitForSingleObject(program.hProcess, 0) == WAIT_TIMEOUT; }

std::string WindowText(HWND window) {
  LRESULT length = SendMessageA(window, WM_GETTEXTLENGTH, 0, 0);
  std::vector<char> text(static_cast<size_t>(length) + 2);
  SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  return std::string(text.data());
}

struct ChildSearch {
  std::string needle;
  bool found;
};

BOOL CALLBACK SearchChild(HWND window, LPARAM parameter) {
  auto *search = reinterpret_cast<ChildSearch *>(parameter);
  if (WindowText(window).find(search->needle) != std::string::npos) {
    search->found = true;
    return FALSE;
  }
  return TRUE;
}

// Writes the window's screen area as a 24-bit BMP.
bool SaveShot(HWND window, const std::string &name, std::string *error) {
  RECT r;
  if (!GetWindowRect(window, &r)) {
    *error = "no window rectangle";
    return false;
  }
  int width = r.right - r.left, height = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void *bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  DWORD stride = ((width * 3 + 3) / 4) * 4;
  DWORD imageSize = stride * height;
  BITMAPFILEHEADER header = {};
  header.bfType = 0x4D42;
  header.bfOffBits = sizeof(header) + sizeof(info.bmiHeader);
  header.bfSize = header.bfOffBits + imageSize;
  FILE *file = std::fopen((name + ".bmp").c_str(), "wb");
  bool ok = file != nullptr;
  if (ok) {
    std::fwrite(&header, sizeof(header), 1, file);
    std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, file);
    std::fwrite(bits, imageSize, 1, file);
    std::fclose(file);
  } else {
    *error = "cannot write " + name + ".bmp";
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

HWND Control(const std::string &id) { return GetDlgItem(current, std::atoi(id.c_str())); }

// Runs one scenario line; false with a reason when it fails.
bool Run(const std::string &line, std::string *error) {
  std::string verb, rest, id, text;
  SplitFirst(line, &verb, &rest);
  SplitFirst(rest, &id, &text);
  if (verb == "start") {
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    std::vector<char> command(rest.begin(), rest.end());
    command.push_back(0);
    windowSeen = false;
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &program)) {
      *error = "cannot start (error " + std::to_string(GetLastError()) + ")";
      return false;
    }
    return true;
  }
  if (verb == "wait" || verb == "gone") {
    bool wantVisible = verb == "wait";
    for (DWORD waited = 0; waited < kWaitMs; waited += kPollMs) {
      HWND window = FindVisible(rest.c_str());
      if (wantVisible && window != nullptr) {
        current = window;
        if (GetDlgItem(window, 103) != nullptr && GetDlgItem(window, 104) != nullptr)
          startDialog = window;
        Sleep(200);  // let it finish its first painting
        return true;
      }
      if (!wantVisible && window == nullptr)
        return true;
      if (wantVisible && !ProgramRunning())
        break;
      Sleep(kPollMs);
    }
    *error = wantVisible ? "no such window" : "the window is still there";
    return false;
  }
  if (verb == "text" || verb == "contains" || verb == "lacks") {
    if (verb != "text" && id == "0") {
      ChildSearch search = {text, false};
      EnumChildWindows(current, SearchChild, reinterpret_cast<LPARAM>(&search));
      if (search.found == (verb == "contains"))
        return true;
      *error = "no control holds that text";
      return false;
    }
    HWND control = Control(id);
    if (control == nullptr) {
      *error = "no control " + id;
      return false;
    }
    std::string actual = WindowText(control);
    bool ok = verb == "text" ? actual == text
                             : (actual.find(text) != std::string::npos) == (verb == "contains");
    if (!ok)
      *error = "the text is \"" + actual + "\"";
    return ok;
  }
  if (verb == "enabled" || verb == "disabled") {
    HWND control = Control(rest);
    bool ok = control != nullptr && (IsWindowEnabled(control) != 0) == (verb == "enabled");
    if (!ok)
      *error = "the control is not " + verb;
    return ok;
  }
  if (verb == "set") {
    HWND control = Control(id);
    if (control == nullptr) {
      *error = "no control " + id;
      return false;
    }
    SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    return true;
  }
  if (verb == "click") {
    HWND control = Control(rest);
    if (control == nullptr || !IsWindowEnabled(control)) {
      *error = "no enabled control " + rest;
      return false;
    }
    PostMessageA(current, WM_COMMAND, MAKEWPARAM(std::atoi(rest.c_str()), BN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
    return true;
  }
  if (verb == "log-contains" || verb == "wait-log") {
    DWORD limit = verb == "wait-log" ? kWaitMs : 0;
    std::string actual;
    for (DWORD waited = 0;; waited += 2) {
      HWND log = startDialog != nullptr ? GetDlgItem(startDialog, 103) : nullptr;
      actual = log != nullptr ? WindowText(log) : "";
      if (actual.find(rest) != std::string::npos)
        return true;
      if (waited >= limit || !ProgramRunning())
        break;
      Sleep(2);
    }
    *error = "the log is \"" + actual + "\"";
    return false;
  }
  if (verb == "shot")
    return SaveShot(current, rest, error);
  if (verb == "sleep") {
    Sleep(static_cast<DWORD>(std::atoi(rest.c_str())));
    return true;
  }
  if (verb == "exit") {
    bool quiet = text == "quiet";
    for (DWORD waited = 0; waited < kExitWaitMs && ProgramRunning(); waited += 5) {
      FindVisible(nullptr);
      Sleep(5);
    }
    DWORD code = 0;
    if (ProgramRunning()) {
      *error = "the program is still running";
      return false;
    }
    GetExitCodeProcess(program.hProcess, &code);
    if (static_cast<int>(code) != std::atoi(id.c_str())) {
      *error = "exit code " + std::to_string(code);
      return false;
    }
    if (quiet && windowSeen) {
      *error = "a window of the program was shown";
      return false;
    }
    return true;
  }
  *error = "unknown verb";
  return false;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gui_driver SCENARIO RESULT_FILE\n");
    return 2;
  }
  FILE *scenario = std::fopen(argv[1], "r");
  if (scenario == nullptr) {
    std::fprintf(stderr, "gui_driver: cannot open %s\n", argv[1]);
    return 2;
  }
  std::string result = "PASS";
  char buffer[4096];
  while (std::fgets(buffer, sizeof(buffer), scenario) != nullptr) {
    std::string line = Trim(buffer);
    if (line.empty() || line[0] == '#')
      continue;
    std::string error;
    if (!Run(line, &error)) {
      result = "FAIL: " + line + ": " + error;
      break;
    }
    std::printf("ok: %s\n", line.c_str());
  }
  std::fclose(scenario);
  if (program.hProcess != nullptr && ProgramRunning())
    TerminateProcess(program.hProcess, 1);
  std::printf("%s\n", result.c_str());
  FILE *out = std::fopen(argv[2], "w");
  if (out != nullptr) {
    std::fprintf(out, "%s\n", result.c_str());
    std::fclose(out);
  }
  return result == "PASS" ? 0 : 1;
}
