// BuildCommDCBA: the mode-string grammar, good strings by the members they set and bad strings
// that must leave the DCB exactly as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Win32Comm.h"

namespace {

// Every byte 0xA5: each member, bit-field and flag starts out at a value no string sets by
// accident, and the flow-control flags start out on.
DCB Sentinel() {
  // memset runs over sizeof dcb, so padding bytes get the same fill as the members. That is what
  // lets the tests compare two DCBs with memcmp.
  DCB dcb;
  std::memset(&dcb, 0xA5, sizeof dcb);
  return dcb;
}

// Failure text only: memcmp decides the result. Not every member is printed (XonLim and XoffChar
// are not, for instance), so two texts that look alike can still belong to different DCBs. The
// int{} around the byte-sized members makes the stream print a number, not a character.
std::string Describe(const DCB& d) {
  std::ostringstream out;
  out << "baud " << d.BaudRate << " size " << int{d.ByteSize} << " parity " << int{d.Parity}
      << " stop " << int{d.StopBits} << " outX " << d.fOutX << " inX " << d.fInX << " cts "
      << d.fOutxCtsFlow << " dsr " << d.fOutxDsrFlow << " dtr " << d.fDtrControl << " rts "
      << d.fRtsControl << " dsrSens " << d.fDsrSensitivity << " binary " << d.fBinary
      << " parityCheck " << d.fParity << " txCont " << d.fTXContinueOnXoff << " xonChar "
      << int{d.XonChar} << " length " << d.DCBlength;
  return out.str();
}

// What every string of the new form does unless it names the member: no flow control.
void FlowOff(DCB& d) {
  d.fOutX = 0;
  d.fInX = 0;
  d.fOutxDsrFlow = 0;
  d.fOutxCtsFlow = 0;
  // DTR and RTS go to "enable", not to zero: without flow control both lines are held on.
  // fDsrSensitivity is left out on purpose of the expectation, so a row without an idsr key
  // expects the sentinel's value there.
  d.fDtrControl = DTR_CONTROL_ENABLE;
  d.fRtsControl = RTS_CONTROL_ENABLE;
}

struct GoodRow {
  std::string text;
  std::function<void(DCB&)> expect;  // turns the sentinel into the expected DCB
};

std::ostream& operator<<(std::ostream& out, const GoodRow& row) {
  return out << '"' << row.text << '"';
}

// A line with the default flow control.
std::function<void(DCB&)> Line(DWORD baud, BYTE parity, BYTE size, BYTE stop) {
  // Captured by value, because the returned function runs long after the arguments are gone. A
  // caller passes 0xA5 for a member the string does not name: "baud=300 data=5 stop=1.5" gives
  // 0xA5 as parity, which equals the sentinel and so means "unchanged".
  return [=](DCB& d) {
    d.BaudRate = baud;
    d.Parity = parity;
    d.ByteSize = size;
    d.StopBits = stop;
    FlowOff(d);
  };
}

std::function<void(DCB&)> Baud(DWORD baud) {
  return [=](DCB& d) {
    // Parity, size and stop bits keep the sentinel's value, so a row built on this also checks
    // that a rate alone does not touch them.
    d.BaudRate = baud;
    FlowOff(d);
  };
}

std::function<void(DCB&)> Then(std::function<void(DCB&)> first, std::function<void(DCB&)> more) {
  // The order matters: the second step overrides the first. For "xon=on", FlowOff clears fOutX and
  // fInX and the row's own step then sets both to 1; the other way round the flags would be wiped.
  return [=](DCB& d) {
    first(d);
    more(d);
  };
}

std::vector<GoodRow> GoodRows() {
  std::vector<GoodRow> rows = {
      // The key=value form.
      {"baud=38400 parity=n data=8 stop=1", Line(38400, NOPARITY, 8, ONESTOPBIT)},
      {"baud=19200 parity=n data=8 stop=1", Line(19200, NOPARITY, 8, ONESTOPBIT)},
      {"BAUD=19200 PARITY=E DATA=7 STOP=2", Line(19200, EVENPARITY, 7, TWOSTOPBITS)},
      {"Baud=9600 Parity=O", Then(Baud(9600), [](DCB& d) { d.Parity = ODDPARITY; })},
      {"stop=1 data=8 parity=n baud=57600", Line(57600, NOPARITY, 8, ONESTOPBIT)},
      {"  baud=4800 \t parity=n  ", Then(Baud(4800), [](DCB& d) { d.Parity = NOPARITY; })},
      {"baud=115200", Baud(115200)},
      {"baud=110", Then(Baud(110), [](DCB& d) { d.StopBits = TWOSTOPBITS; })},
      {"stop=1 baud=110", Then(Baud(110), [](DCB& d) { d.StopBits = ONESTOPBIT; })},
      {"baud=300 data=5 stop=1.5", Line(300, 0xA5, 5, ONE5STOPBITS)},
      {"parity=m", Then(FlowOff, [](DCB& d) { d.Parity = MARKPARITY; })},
      {"parity=S", Then(FlowOff, [](DCB& d) { d.Parity = SPACEPARITY; })},
      {"data=6", Then(FlowOff, [](DCB& d) { d.ByteSize = 6; })},
      // Device prefix.
      {"COM1: baud=1200 parity=o data=7 stop=1", Line(1200, ODDPARITY, 7, ONESTOPBIT)},
      {"com12:baud=2400", Baud(2400)},
      {"COM3 baud=96", Baud(9600)},
      // Flow control and line controls.
      {"xon=on", Then(FlowOff, [](DCB& d) { d.fOutX = d.fInX = 1; })},
      {"XON=OFF", FlowOff},
      {"octs=on rts=hs", Then(FlowOff,
                              [](DCB& d) {
                                // Each key moves its own member only. DSR flow stays off and DTR
                                // stays enabled, as FlowOff left them.
                                d.fOutxCtsFlow = 1;
                                d.fRtsControl = RTS_CONTROL_HANDSHAKE;
                              })},
      {"odsr=on dtr=hs idsr=on", Then(FlowOff,
                                      [](DCB& d) {
                                        d.fOutxDsrFlow = 1;
                                        d.fDtrControl = DTR_CONTROL_HANDSHAKE;
                                        d.fDsrSensitivity = 1;
                                      })},
      {"dtr=off rts=off idsr=off", Then(FlowOff,
                                        [](DCB& d) {
                                          d.fDtrControl = DTR_CONTROL_DISABLE;
                                          d.fRtsControl = RTS_CONTROL_DISABLE;
                                          // FlowOff does not write this flag, so the row has to
                                          // state the zero that idsr=off brings.
                                          d.fDsrSensitivity = 0;
                                        })},
      {"rts=tg", Then(FlowOff, [](DCB& d) { d.fRtsControl = RTS_CONTROL_TOGGLE; })},
      {"to=on", FlowOff},
      // The positional form.
      {"96,n,8,1", Line(9600, NOPARITY, 8, ONESTOPBIT)},
      {"9600,N,8,1", Line(9600, NOPARITY, 8, ONESTOPBIT)},
      {"COM2:96,e,7,2", Line(9600, EVENPARITY, 7, TWOSTOPBITS)},
      {"COM2 19", Baud(19200)},
      {"11,n,8", Line(110, NOPARITY, 8, TWOSTOPBITS)},
      {"96,,7", Then(Baud(9600), [](DCB& d) { d.ByteSize = 7; })},
      {"19,e,7,2,x",
       Then(Line(19200, EVENPARITY, 7, TWOSTOPBITS), [](DCB& d) { d.fOutX = d.fInX = 1; })},
      {"12,o,8,1,P", Then(Line(1200, ODDPARITY, 8, ONESTOPBIT),
                          [](DCB& d) {
                            // The trailing P stands for hardware handshake on both line pairs,
                            // while fOutX and fInX stay 0 from FlowOff. The x row above is the
                            // reverse case.
                            d.fOutxDsrFlow = d.fOutxCtsFlow = 1;
                            d.fDtrControl = DTR_CONTROL_HANDSHAKE;
                            d.fRtsControl = RTS_CONTROL_HANDSHAKE;
                          })},
  };
  // The two-digit rates of the mode command, in both forms.
  const std::vector<std::pair<std::string, DWORD>> shortRates = {
      {"11", 110},  {"15", 150},  {"30", 300},  {"60", 600},   {"12", 1200},
      {"24", 2400}, {"48", 4800}, {"96", 9600}, {"19", 19200},
  };
  // Nine rates in two forms add 18 rows: "96" becomes "baud=96" and the bare "96", and both must
  // give 9600.
  for (const auto& [digits, rate] : shortRates) {
    // 110 baud brings two stop bits when the string names none. For the other rates 0xA5 repeats
    // the sentinel, so the stop bits must stay as they were. An explicit stop wins even when it
    // comes first, as the "stop=1 baud=110" row shows.
    const BYTE stop = rate == 110 ? TWOSTOPBITS : 0xA5;
    const auto expect = Then(Baud(rate), [stop](DCB& d) { d.StopBits = stop; });
    rows.push_back({"baud=" + digits, expect});
    rows.push_back({digits, expect});
  }
  return rows;
}

class GoodModeString : public ::testing::TestWithParam<GoodRow> {};

TEST_P(GoodModeString, SetsTheNamedMembersOnly) {
  const GoodRow& row = GetParam();
  // Expected and actual DCB start from the same fill, so after the row's edits any remaining
  // difference is a byte the call set wrongly or should not have touched.
  DCB expected = Sentinel();
  row.expect(expected);
  DCB dcb = Sentinel();
  // Gives the last error a known value, so the text printed on failure cannot come from some
  // earlier call.
  SetLastError(ERROR_GEN_FAILURE);
  // ASSERT, not EXPECT: after a refused string the comparison below would only add noise.
  ASSERT_TRUE(BuildCommDCBA(row.text.c_str(), &dcb)) << LastErrorText(GetLastError());
  EXPECT_EQ(std::memcmp(&dcb, &expected, sizeof dcb), 0)
      << "got      " << Describe(dcb) << "\nexpected " << Describe(expected);
}

// No name generator is given, so the cases are numbered by their place in the vector, and a new
// row in the middle renumbers those after it. The row's operator<< shows which string a number
// belongs to.
INSTANTIATE_TEST_SUITE_P(ModeStrings, GoodModeString, ::testing::ValuesIn(GoodRows()));

class BadModeString : public ::testing::TestWithParam<const char*> {};

TEST_P(BadModeString, FailsAndLeavesTheDcbAlone) {
  DCB dcb = Sentinel();
  const DCB before = Sentinel();
  // Cleared first, so ERROR_INVALID_PARAMETER can only come from the call under test.
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(BuildCommDCBA(GetParam(), &dcb));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << LastErrorText(GetLastError());
  // Catches a parser that writes members as it reads them: in "baud=9600 junk" the first key is
  // good, yet the rate must not have reached the DCB.
  EXPECT_EQ(std::memcmp(&dcb, &before, sizeof dcb), 0) << "changed to " << Describe(dcb);
}

// Many strings are one step away from a good one: "COM01:" against "COM1:", "baud=14" against
// "baud=15". 4294967296 is 2 to the 32nd, one more than a DWORD holds; cut to 32 bits it would be
// 0.
INSTANTIATE_TEST_SUITE_P(
    ModeStrings, BadModeString,
    ::testing::Values(
        // Nothing said.
        "", "   ", "COM1:", "COM1",
        // Malformed key=value.
        "baud", "baud=", "=9600", "baud =9600", "baud= 9600", "bod=9600", "baud=9600=1",
        // Bad values.
        "baud=abc", "baud=0", "baud=14", "baud=1", "baud=9600x", "baud=-9600", "baud=+9600",
        "baud=09600", "baud=4294967296", "parity=x", "parity=none", "data=4", "data=9", "stop=3",
        "stop=1.0", "stop=15", "to=yes", "xon=1", "odsr=hs", "octs=", "dtr=tg", "rts=maybe",
        "idsr=hs",
        // A key twice.
        "baud=9600 baud=4800", "parity=n data=8 PARITY=e",
        // Forms mixed.
        "96,n,8,1 parity=n", "baud=96,n,8,1", "baud=9600 96,n,8,1",
        // Positional form gone wrong.
        ",n,8,1", "96,n,8,1,", "96,", "96,n,8,1,q", "96,n,8,1,x,p", "96,q,8,1", "96,n,9,1",
        "96,n,8,3", "96, n,8,1", "96;n;8;1",
        // Trailing junk and bad prefixes.
        "96,n,8,1 junk", "baud=9600 junk", "baud=9600,", "COM0:baud=9600", "COMx:baud=9600",
        "COM1baud=9600", "COM01:baud=9600", "COM1::baud=9600"));

// Each call has one null and one good argument, so the null alone is the reason for the refusal.
TEST(BuildCommDcbTest, RefusesNullArguments) {
  DCB dcb = Sentinel();
  EXPECT_FALSE(BuildCommDCBA(nullptr, &dcb));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << LastErrorText(GetLastError());
  EXPECT_FALSE(BuildCommDCBA("baud=9600", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << LastErrorText(GetLastError());
}

}  // namespace
