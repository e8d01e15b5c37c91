/*
 * Finds a Linux input device with a dial axis and reads it on a thread of its own. Open calls
 * TryOpen every kRetryMs until the deadline. TryOpen walks the candidate paths and hands each
 * opened descriptor to Adopt, which keeps the first device that reports REL_DIAL. Once a device is
 * held, Open makes an eventfd and starts ReadLoop, which polls the device and that eventfd and
 * turns dial and button events into handler calls. The destructor writes to the eventfd, joins the
 * reader, and only then frees the device and closes both descriptors.
 */
#include "panels/twirl/EvdevKnob.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <libevdev/libevdev.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kRetryMs = 200;
constexpr const char* kInputFolder = "/dev/input";

// The event devices of the input folder, in number order (event2 before event10).
std::vector<std::string> EventDevices() {
    // Pairs sort by number first, so a name whose suffix is not a number (strtol gives 0) sorts
    // ahead of event1, and equal numbers fall back to the path.
    std::vector<std::pair<long, std::string>> found;
    // An input folder that cannot be opened gives an empty list, and TryOpen then finds nothing.
    if (DIR* dir = opendir(kInputFolder)) {
        while (dirent* entry = readdir(dir)) {
            if (std::strncmp(entry->d_name, "event", 5) != 0) continue;
            found.emplace_back(std::strtol(entry->d_name + 5, nullptr, 10),
                               std::string(kInputFolder) + "/" + entry->d_name);
        }
        closedir(dir);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& f : found) paths.push_back(std::move(f.second));
    return paths;
}

}  // namespace

EvdevKnob::~EvdevKnob() {
    // The reader uses m_device and m_fd, so it is joined before they are freed and closed; writing
    // 1 to the eventfd makes its poll return.
    if (m_reader.joinable()) {
        const uint64_t one = 1;
        if (write(m_wakeFd, &one, sizeof one) < 0) {
            // The reader then ends with the descriptor below.
        }
        m_reader.join();
    }
    if (m_device != nullptr) libevdev_free(m_device);
    if (m_fd >= 0) close(m_fd);
    if (m_wakeFd >= 0) close(m_wakeFd);
}

void EvdevKnob::SetHandlers(StepHandler onStep, ButtonHandler onButton) {
    m_onStep = std::move(onStep);
    m_onButton = std::move(onButton);
}

bool EvdevKnob::HasDial(libevdev* device) {
    return libevdev_has_event_code(device, EV_REL, REL_DIAL) != 0;
}

bool EvdevKnob::Adopt(int fd, const std::string& path) {
    libevdev* device = nullptr;
    // On failure the descriptor is not kept here; TryOpen closes it.
    if (libevdev_new_from_fd(fd, &device) < 0) return false;
    if (!HasDial(device)) {
        libevdev_free(device);
        return false;
    }
    // From here the object owns the descriptor and the libevdev handle until the destructor.
    m_device = device;
    m_fd = fd;
    m_path = path;
    // The lowest key code the device reports becomes the push button; with none, m_buttonCode
    // stays -1 and no key event matches it.
    for (int code = 0; code <= KEY_MAX; ++code) {
        if (libevdev_has_event_code(device, EV_KEY, static_cast<unsigned>(code))) {
            m_buttonCode = code;
            break;
        }
    }
    return true;
}

bool EvdevKnob::TryOpen(int& lastErrno) {
    // A non-empty TWIRL_KNOB makes that one path the only candidate; otherwise every event device
    // is tried in number order.
    const char* named = std::getenv("TWIRL_KNOB");
    const std::vector<std::string> paths =
        named != nullptr && named[0] != '\0' ? std::vector<std::string>{named} : EventDevices();
    for (const std::string& path : paths) {
        const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            // The errno of the last failed open is kept; a device that opened but was not adopted
            // counts as ENODEV only when no open failed before it.
            lastErrno = errno;
            continue;
        }
        if (Adopt(fd, path)) return true;
        close(fd);
        if (lastErrno == 0) lastErrno = ENODEV;
    }
    return false;
}

bool EvdevKnob::Open(int timeoutMs) {
    // The first attempt runs whatever the time-out, even 0; later ones follow every kRetryMs until
    // the deadline has passed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int lastErrno = 0;
    for (;;) {
        int attemptErrno = 0;
        if (TryOpen(attemptErrno)) break;
        // A device that exists but may not be opened says more than one that is missing.
        if (attemptErrno == EACCES || attemptErrno == EPERM || lastErrno == 0) {
            lastErrno = attemptErrno;
        }
        // Example: a missing path gives ENOENT on each attempt and is reported as ENODEV ("No such
        // device"); an EACCES on any attempt replaces an earlier reason.
        if (std::chrono::steady_clock::now() >= deadline) {
            m_error = std::strerror(lastErrno == 0 || lastErrno == ENOENT ? ENODEV : lastErrno);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMs));
    }
    // The eventfd is made only once a device is held; ReadLoop polls it beside the device.
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        m_error = std::strerror(errno);
        return false;
    }
    // From here the handlers run on the reader thread, so SetHandlers must come before Open.
    m_reader = std::thread([this] { ReadLoop(); });
    return true;
}

void EvdevKnob::ReadLoop() {
    for (;;) {
        // Polls both descriptors with no time-out; EINTR retries, and any other poll failure ends
        // the reader.
        pollfd p[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Any readiness on the eventfd ends the reader, even with device events still pending.
        if (p[1].revents != 0) return;
        if (p[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return;   // the knob was unplugged
        input_event ev;
        // All queued events are read before the next poll; the inner loop ends on -EAGAIN when the
        // queue is empty, and any other result ends the reader.
        int rc = libevdev_next_event(m_device, LIBEVDEV_READ_FLAG_NORMAL, &ev);
        while (rc == LIBEVDEV_READ_STATUS_SUCCESS || rc == LIBEVDEV_READ_STATUS_SYNC) {
            if (rc == LIBEVDEV_READ_STATUS_SYNC) {
                // Events were dropped: take the device's state again, then read on.
                while (libevdev_next_event(m_device, LIBEVDEV_READ_FLAG_SYNC, &ev) ==
                       LIBEVDEV_READ_STATUS_SYNC) {
                }
            } else if (ev.type == EV_REL && ev.code == REL_DIAL) {
                // A zero dial value carries no movement and is not reported.
                if (ev.value != 0 && m_onStep) m_onStep(ev.value);
            } else if (ev.type == EV_KEY && ev.code == m_buttonCode && ev.value != 2) {
                // Key value 2 is an autorepeat and is skipped, so the button handler sees only 1
                // (down) and 0 (up).
                if (m_onButton) m_onButton(ev.value != 0);
            }
            rc = libevdev_next_event(m_device, LIBEVDEV_READ_FLAG_NORMAL, &ev);
        }
        if (rc != -EAGAIN) return;
    }
}
