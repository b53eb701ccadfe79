// The last stop for an exception that no code handled: an event handler's
// (caught in Application::notify) or a cooperative thread's (caught at the
// thread's entry). The program keeps running either way.
#pragma once

#include <exception>

namespace fw {

// Hands the exception to the running fw::Application's onUnhandledException;
// without one, the exception is dropped.
void HandleUnhandledException(std::exception_ptr error) noexcept;

}  // namespace fw
