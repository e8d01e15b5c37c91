// Public. What the WriteLog interface asks of the WriteLog program's automation object: attach
// to the running program, read a radio's frequency, ask which radio has the focus, and hand the
// keyboard focus to the program. Nothing like it exists on Linux: the program installs a port
// that never attaches, tests use a fake. User-interface thread only.
#pragma once

class WriteLogPort {
public:
    /// The outcome of a call that obtains a radio object first.
    enum class Result {
        Ok,          // the radio was obtained and the call succeeded
        NoRadio,     // no radio object was returned (no failure)
        Failed,      // a call failed
    };

    virtual ~WriteLogPort() = default;
    /// Attaches to the running program; false when it is not running.
    virtual bool Attach() = 0;
    /// Lets the automation object go.
    virtual void Detach() = 0;
    /// The frequency of radio index 0 to 3, in kHz.
    virtual Result ReadFrequency(int index, double& kHz) = 0;
    /// The number (1 to 4, as the program reports it) of the radio that has the focus.
    virtual Result FocusedRadio(int& number) = 0;
    /// Asks the program to take the keyboard focus for its focused radio.
    virtual Result TakeFocus() = 0;
};

/// The port of a system without WriteLog: it never attaches.
class NoWriteLog : public WriteLogPort {
public:
    bool Attach() override { return false; }
    void Detach() override {}
    Result ReadFrequency(int, double&) override { return Result::Failed; }
    Result FocusedRadio(int&) override { return Result::Failed; }
    Result TakeFocus() override { return Result::Failed; }
};
