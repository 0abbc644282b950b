/*
 * Holds the audio failure messages as compile-time string views, plus one helper that builds a
 * message around a description known only at run time. The views own nothing, so code that returns
 * or reports one as a std::string makes its own copy.
 */
#pragma once

// The fixed failure texts of opening devices and streams.

#include <string>
#include <string_view>

namespace audio::errors {

inline constexpr std::string_view no_microphone = "no microphone";
inline constexpr std::string_view no_speaker = "no speaker";
// The SDL callbacks report this one through the stream's error callback, once the device has
// stopped; stream_device_gone is what play() returns for a device that is already stopped.
inline constexpr std::string_view device_gone
    = "The requested device is no longer available. For example, it has been unplugged.";
inline constexpr std::string_view stream_device_gone = "the device associated with the stream is no longer available";
inline constexpr std::string_view invalid_argument_listing
    = "Invalid argument passed to the backend. For example, this happens when trying to read capture capabilities "
      "when the device does not support it.";
inline constexpr std::string_view no_default_config = "The requested stream type is not supported by the device.";
inline constexpr std::string_view config_refused = "The requested stream configuration is not supported by the device.";
inline constexpr std::string_view invalid_argument_building
    = "The requested device does not support this capability (invalid argument)";
inline constexpr std::string_view stream_id_overflow = "Adding a new stream ID would cause an overflow";

// Any other failure of the system, with its own description.
inline std::string backend_specific(std::string_view description)
{
    // The result owns its text, so the description's buffer may be reused afterwards.
    return "A backend-specific error has occurred: " + std::string(description);
}

}
