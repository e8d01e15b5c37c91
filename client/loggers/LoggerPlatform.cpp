/*
 * Supplies the inert platform that LoggerPlatform::Get returns until a program installs its own.
 * Its timers never run, and it opens no socket or rotor window. Its rig sources never connect or
 * read. Install swaps a global pointer to a platform the caller keeps alive.
 */
#include "client/loggers/LoggerPlatform.h"

#include "client/loggers/DesktopWindows.h"
#include "client/loggers/RigSource.h"
#include "client/loggers/WriteLogPort.h"

namespace {

class IdleTimer : public LoggerTimer {
public:
    void StartOnce(int) override {}
    void Stop() override {}
    bool IsRunning() const override { return false; }
};

class NoRigs : public RigSource {
public:
    // Every connect and read reports failure, so no frequency is ever read.
    bool Connect(int) override { return false; }
    bool ReadFrequency(int, int64_t&) override { return false; }
    void DisconnectAll() override {}
};

// The platform of a program that installed none: nothing opens, nothing fires.
class InertPlatform : public LoggerPlatform {
public:
    std::unique_ptr<LoggerTimer> MakeTimer(std::function<void()>) override {
        return std::make_unique<IdleTimer>();
    }
    std::unique_ptr<DatagramPort> OpenDatagram(const std::string&, int, DatagramSink&) override {
        return nullptr;
    }
    DesktopWindows& Desktop() override { return m_desktop; }
    std::unique_ptr<RigSource> MakeRigSource(const std::string&, const std::string&) override {
        return std::make_unique<NoRigs>();
    }
    std::unique_ptr<WriteLogPort> MakeWriteLogPort() override {
        return std::make_unique<NoWriteLog>();
    }
    std::unique_ptr<RotorEndpoint> OfferRotorWindow(int, const std::string&,
                                                    WindowMessageHandler) override {
        return nullptr;
    }

private:
    NoDesktop m_desktop;
};

InertPlatform g_inert;
// Starts at the inert object so Get never dereferences null.
LoggerPlatform* g_platform = &g_inert;

}  // namespace

LoggerPlatform& LoggerPlatform::Get() { return *g_platform; }

void LoggerPlatform::Install(LoggerPlatform* platform) {
    // Null brings back the inert platform; a non-null one is not owned and must outlive its
    // installation.
    g_platform = platform ? platform : &g_inert;
}
