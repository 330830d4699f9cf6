// The serial-port calls. Every one but BuildCommDCBA works only on a handle to a terminal
// device and fails with ERROR_NOT_SUPPORTED on any other open handle (a file, /dev/null), so a
// file opened by mistake as a port is stopped at the first of them.
#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>

#include "Win32Comm.h"
#include "dcbtermios.h"
#include "handles.h"
#include "lasterror.h"
#include "modestring.h"

using quillon::winapi_posix::Fail;
using quillon::winapi_posix::FailWithErrno;
using quillon::winapi_posix::FindTerminal;
using quillon::winapi_posix::HandleObject;

namespace {

// A pseudo-terminal has no modem lines and answers ENOTTY or EINVAL; that is not a failure.
bool HasNoModemLines(int err) { return err == ENOTTY || err == EINVAL; }

bool ChangeModemLines(int fd, unsigned long request, int lines) {
  if (lines == 0) return true;
  return ioctl(fd, request, &lines) == 0 || HasNoModemLines(errno);
}

// Raises or lowers DTR and RTS as the DCB asks; under RTS handshake the driver owns RTS.
bool SetModemLines(int fd, const DCB& dcb) {
  int raise = 0;
  int lower = 0;
  if (dcb.fDtrControl == DTR_CONTROL_ENABLE) raise |= TIOCM_DTR;
  if (dcb.fDtrControl == DTR_CONTROL_DISABLE) lower |= TIOCM_DTR;
  if (dcb.fRtsControl == RTS_CONTROL_ENABLE) raise |= TIOCM_RTS;
  if (dcb.fRtsControl == RTS_CONTROL_DISABLE) lower |= TIOCM_RTS;
  return ChangeModemLines(fd, TIOCMBIS, raise) && ChangeModemLines(fd, TIOCMBIC, lower);
}

}  // namespace

// Queue sizes are a recommendation on Windows; Linux fixes its tty queues in the driver, so
// they are checked (0 is refused, as the Windows serial driver does) and kept, nothing more.
BOOL SetupComm(HANDLE file, DWORD inQueue, DWORD outQueue) {
  HandleObject* port = FindTerminal(file);
  if (port == nullptr) return FALSE;
  if (inQueue == 0 || outQueue == 0) return Fail(ERROR_INVALID_PARAMETER);
  port->inQueue = inQueue;
  port->outQueue = outQueue;
  return TRUE;
}

// Reports the port's line settings read with tcgetattr, with the DTR and RTS control last set.
BOOL GetCommState(HANDLE file, LPDCB dcb) {
  HandleObject* port = FindTerminal(file);
  if (port == nullptr) return FALSE;
  if (dcb == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  termios settings{};
  if (tcgetattr(port->fd.Get(), &settings) != 0) return FailWithErrno(errno);
  DCB state = quillon::winapi_posix::DcbOfTermios(settings);
  state.fDtrControl = port->dtrControl;
  if (state.fRtsControl != RTS_CONTROL_HANDSHAKE) state.fRtsControl = port->rtsControl;
  *dcb = state;
  return TRUE;
}

// Parses a mode string into the DCB; a malformed string fails and leaves the DCB unchanged.
BOOL BuildCommDCBA(LPCSTR def, LPDCB dcb) {
  if (def == nullptr || dcb == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (!quillon::winapi_posix::ParseModeString(def, *dcb)) return Fail(ERROR_INVALID_PARAMETER);
  return TRUE;
}

// Applies the DCB in raw mode with tcsetattr and reads it back: what termios cannot express,
// or what the driver quietly did not take, fails with ERROR_INVALID_PARAMETER.
BOOL SetCommState(HANDLE file, LPDCB dcb) {
  HandleObject* port = FindTerminal(file);
  if (port == nullptr) return FALSE;
  if (dcb == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  const int fd = port->fd.Get();
  termios before{};
  if (tcgetattr(fd, &before) != 0) return FailWithErrno(errno);
  termios wanted = before;
  if (!quillon::winapi_posix::ApplyDcbToTermios(*dcb, wanted)) return Fail(ERROR_INVALID_PARAMETER);
  if (tcsetattr(fd, TCSANOW, &wanted) != 0) return FailWithErrno(errno);
  termios actual{};
  if (tcgetattr(fd, &actual) != 0) return FailWithErrno(errno);
  if (!quillon::winapi_posix::SameLineSettings(wanted, actual)) {
    // Put the line back as it was; if even that fails, the refusal below is still the news.
    tcsetattr(fd, TCSANOW, &before);
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (!SetModemLines(fd, *dcb)) return FailWithErrno(errno);
  port->dtrControl = dcb->fDtrControl;
  port->rtsControl = dcb->fRtsControl;
  return TRUE;
}

// Keeps the time-outs on the handle; ReadFile and WriteFile apply them with poll().
BOOL SetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts) {
  HandleObject* port = FindTerminal(file);
  if (port == nullptr) return FALSE;
  if (timeouts == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  port->timeouts = *timeouts;
  return TRUE;
}

// Returns the time-outs kept on the handle (all 0 until SetCommTimeouts).
BOOL GetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts) {
  HandleObject* port = FindTerminal(file);
  if (port == nullptr) return FALSE;
  if (timeouts == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  *timeouts = port->timeouts;
  return TRUE;
}
