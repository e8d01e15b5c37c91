// The knob on Linux input devices: a virtual knob made with uinput turns and presses (where
// /dev/uinput may be written), and the reasons Open gives when there is no knob.
#include "panels/twirl/EvdevKnob.h"

#include <fcntl.h>
#include <unistd.h>

#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// What the knob's thread reported.
struct Recorder {
    // The knob's thread adds events while the test waits and reads them, so all access goes
    // through this mutex.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
    void Add(std::string e) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(std::move(e));
        changed.notify_all();
    }
    // Waits at most five seconds for at least count events; false on time-out.
    bool WaitFor(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return events.size() >= count; });
    }
};

// Each handler call becomes one string, so the test compares the order of turns and presses.
void Bind(EvdevKnob& knob, Recorder& r) {
    knob.SetHandlers([&r](int change) { r.Add("step " + std::to_string(change)); },
                     [&r](bool pressed) { r.Add(pressed ? "down" : "up"); });
}

TEST(EvdevKnob, ReadsTurnsAndTheButtonOfAVirtualKnob) {
    // Without write access to /dev/uinput no virtual device can be made, so the test is skipped,
    // not failed.
    if (access("/dev/uinput", W_OK) != 0) {
        GTEST_SKIP() << "/dev/uinput cannot be written here: no virtual knob can be made";
    }
    libevdev* model = libevdev_new();
    libevdev_set_name(model, "zevo test knob");
    libevdev_enable_event_type(model, EV_REL);
    libevdev_enable_event_code(model, EV_REL, REL_DIAL, nullptr);
    libevdev_enable_event_type(model, EV_KEY);
    // BTN_0 has the lower code, so Adopt takes it as the push button.
    libevdev_enable_event_code(model, EV_KEY, BTN_0, nullptr);
    libevdev_enable_event_code(model, EV_KEY, BTN_1, nullptr);
    libevdev_uinput* device = nullptr;
    const int rc = libevdev_uinput_create_from_device(model, LIBEVDEV_UINPUT_OPEN_MANAGED, &device);
    libevdev_free(model);
    if (rc < 0) GTEST_SKIP() << "uinput refused the virtual knob: " << strerror(-rc);
    // Naming the virtual device keeps Open from adopting another dial device that comes earlier in
    // /dev/input.
    setenv("TWIRL_KNOB", libevdev_uinput_get_devnode(device), 1);
    {
        // The inner scope destroys the knob, joining its reader, before the virtual device goes.
        EvdevKnob knob;
        Recorder r;
        Bind(knob, r);
        ASSERT_TRUE(knob.Open(5000)) << knob.ErrorText();
        // Each event is followed by SYN_REPORT so it is delivered as a complete frame.
        auto send = [&](unsigned type, unsigned code, int value) {
            libevdev_uinput_write_event(device, type, code, value);
            libevdev_uinput_write_event(device, EV_SYN, SYN_REPORT, 0);
        };
        send(EV_REL, REL_DIAL, -2);
        send(EV_KEY, BTN_1, 1);   // not the first key: not the push button
        send(EV_KEY, BTN_0, 1);
        send(EV_REL, REL_DIAL, 1);
        send(EV_KEY, BTN_0, 0);
        // BTN_1 adds nothing, so exactly four events are expected, in this order.
        ASSERT_TRUE(r.WaitFor(4));
        // The reader is still running, so the mutex is held while the list is compared.
        std::lock_guard<std::mutex> lock(r.mutex);
        EXPECT_EQ(r.events, (std::vector<std::string>{"step -2", "down", "step 1", "up"}));
    }
    unsetenv("TWIRL_KNOB");
    libevdev_uinput_destroy(device);
}

TEST(EvdevKnob, SaysWhyThereIsNoKnob) {
    struct Case {
        const char* path;
        const char* reason;
    };
    const Case cases[] = {
        {"/dev/input/no-such-knob", "No such device"},   // missing
        {"/dev/null", "No such device"},                 // not an input device with a dial
    };
    // A missing path fails to open with ENOENT, and /dev/null opens but is not taken as a dial
    // device; both end as ENODEV, whose text is "No such device".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        setenv("TWIRL_KNOB", c.path, 1);
        EvdevKnob knob;
        EXPECT_FALSE(knob.Open(300));
        EXPECT_EQ(knob.ErrorText(), c.reason);
    }
    unsetenv("TWIRL_KNOB");
}

}  // namespace
