// Public. What the logger interfaces need from the program around them: one-shot timers, UDP
// sockets bound to a local address, the desktop's windows, the rig-control links, the WriteLog
// automation port and the object that receives WriteLog's rotor requests. The wx shell installs
// its implementation (WxLoggerPlatform); tests install fakes. Without one, every socket fails to
// open and timers never fire. User-interface thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class DesktopWindows;
class RigSource;
class WriteLogPort;

/// A one-shot timer; destroying it stops it.
class LoggerTimer {
public:
    virtual ~LoggerTimer() = default;
    virtual void StartOnce(int ms) = 0;
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
};

/// Receives what arrives on a UDP socket.
class DatagramSink {
public:
    virtual ~DatagramSink() = default;
    /// One whole datagram (never empty).
    virtual void OnDatagram(const char* data, std::size_t length) = 0;
    /// A notification other than input arrived.
    virtual void OnBadStatus() = 0;
};

/// An open UDP socket; destroying it closes it.
class DatagramPort {
public:
    virtual ~DatagramPort() = default;
};

/// The object that receives WriteLog's rotor requests; destroying it withdraws it.
class RotorEndpoint {
public:
    virtual ~RotorEndpoint() = default;
};

/// A window message: (message, first parameter, second parameter) -> answer.
using WindowMessageHandler = std::function<int(unsigned message, unsigned wParam, int lParam)>;

class LoggerPlatform {
public:
    /// The largest datagram: a datagram is always read whole.
    static constexpr std::size_t kMaxDatagram = 65536;

    virtual ~LoggerPlatform() = default;
    virtual std::unique_ptr<LoggerTimer> MakeTimer(std::function<void()> notify) = 0;
    /// A UDP socket bound to address ("0.0.0.0" for any) and port, with address reuse; null when
    /// it cannot be opened.
    virtual std::unique_ptr<DatagramPort> OpenDatagram(const std::string& address, int port,
                                                       DatagramSink& sink) = 0;
    virtual DesktopWindows& Desktop() = 0;
    /// The links to the rig-control programs named "host:port", one per rig.
    virtual std::unique_ptr<RigSource> MakeRigSource(const std::string& rig1,
                                                     const std::string& rig2) = 0;
    virtual std::unique_ptr<WriteLogPort> MakeWriteLogPort() = 0;
    /// Offers the rotor window of the WriteLog interface with this id under the class name;
    /// null when it cannot be offered.
    virtual std::unique_ptr<RotorEndpoint> OfferRotorWindow(int id, const std::string& className,
                                                            WindowMessageHandler handler) = 0;

    /// The installed platform (an inert one when none is installed).
    static LoggerPlatform& Get();
    /// Installs a platform (not owned); null restores the inert one.
    static void Install(LoggerPlatform* platform);
};
