// Runs a function on the I/O worker's thread and waits for it: tests that drive a link from
// outside use it where the link expects its calls on the worker.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "server/comms/CIOManager.h"

class OnWorker : public CIO {
public:
    // waitMs only guards against a worker that never comes to the function.
    OnWorker(CIOManager* m, int waitMs) : CIO(m), m_waitMs(waitMs) {}
    void Run(const std::function<void()>& fn) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_fn = fn;
        m_done = false;
        Manager().Post(ReadContext(), 1);
        m_cv.wait_for(lock, std::chrono::milliseconds(m_waitMs), [&] { return m_done; });
    }
    void OnEvent(uint32_t) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_fn) m_fn();
        m_done = true;
        m_cv.notify_all();
    }

private:
    const int m_waitMs;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::function<void()> m_fn;
    bool m_done = false;
};
