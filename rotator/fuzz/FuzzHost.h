// A RotatorHost for the fuzz targets: every port opens and takes every byte, timers do
// nothing, and what the core sends or logs is dropped after a light check.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "rotator/RotatorHost.h"

class FuzzHost : public RotatorHost {
public:
    void Log(LogLevel, const std::string& text) override { Check(text); }
    void SetStatus(const std::string& text) override { Check(text); }
    void SendToClient(const std::string& text) override {
        if (text.empty() || text.back() != '\r') std::abort();   // every report is one line
    }
    std::unique_ptr<RotatorPort> OpenPort(int, const std::string&, const LineSettings&) override {
        return std::make_unique<Port>();
    }
    std::unique_ptr<RotatorTimer> MakeTimer(int) override { return std::make_unique<Timer>(); }

private:
    // Log and status lines never carry a line end or another control byte.
    static void Check(const std::string& text) {
        for (unsigned char c : text) {
            if (c < 0x20 || c == 0x7F) std::abort();
        }
    }
    struct Port : RotatorPort {
        bool Write(const std::string&) override { return true; }
        bool IsOpen() const override { return true; }
    };
    struct Timer : RotatorTimer {
        void Start(int, bool) override {}
        void Stop() override {}
    };
};
