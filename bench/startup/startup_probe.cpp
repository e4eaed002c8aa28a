// Starts a program and reports how long it took until its first window was mapped on
// the X display, its peak resident memory up to then, and the processor time (user and
// system) it used up to then, which other processes on a busy machine disturb less:
//   startup_probe PROGRAM [ARG...]   ->   "<milliseconds> <peak kB> <processor ms>"
// The program is stopped (SIGTERM) as soon as its window is mapped.

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM [ARG...]\n", argv[0]);
    return 2;
  }
  xcb_connection_t* Connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(Connection)) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  // Every top-level window (or the window manager's frame around one) that is mapped
  // shows up as a MapNotify on the root window.
  const xcb_window_t Root = xcb_setup_roots_iterator(xcb_get_setup(Connection)).data->root;
  const uint32_t Mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(Connection, Root, XCB_CW_EVENT_MASK, &Mask);
  xcb_flush(Connection);

  const auto Start = std::chrono::steady_clock::now();
  const pid_t Child = fork();
  if (Child == 0) {
    execvp(argv[1], argv + 1);
    std::perror(argv[1]);
    _exit(127);
  }
  // Waits for the map, for the program's end or for 30 s, whichever comes first.
  pollfd Display{xcb_get_file_descriptor(Connection), POLLIN, 0};
  for (int Polls = 0;; ++Polls) {
    int Status = 0;
    if (waitpid(Child, &Status, WNOHANG) == Child || Polls == 3000) {
      std::fprintf(stderr, "%s: no window was mapped\n", argv[1]);
      kill(Child, SIGKILL);
      return 1;
    }
    bool Seen = false;
    while (const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> Event{xcb_poll_for_event(Connection), &std::free}) {
      if ((Event->response_type & 0x7F) == XCB_MAP_NOTIFY &&
          !reinterpret_cast<xcb_map_notify_event_t*>(Event.get())->override_redirect) {
        Seen = true;
      }
    }
    if (Seen) break;
    if (xcb_connection_has_error(Connection)) {
      std::fprintf(stderr, "lost the display\n");
      kill(Child, SIGKILL);
      return 1;
    }
    poll(&Display, 1, 10);
  }
  const auto Mapped = std::chrono::steady_clock::now();
  kill(Child, SIGTERM);
  int Status = 0;
  rusage Usage{};
  wait4(Child, &Status, 0, &Usage);
  const auto Milliseconds = [](const timeval& Time) { return static_cast<double>(Time.tv_sec) * 1e3 + static_cast<double>(Time.tv_usec) / 1e3; };
  std::printf("%.1f %ld %.1f\n", std::chrono::duration<double, std::milli>(Mapped - Start).count(), Usage.ru_maxrss,
              Milliseconds(Usage.ru_utime) + Milliseconds(Usage.ru_stime));
  xcb_disconnect(Connection);
  return 0;
}
