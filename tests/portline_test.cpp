// The line model: a line to its mode string and back, the typed rates, the texts of a line.
// Every mode string written here is also handed to BuildCommDCBA, which must take it and set
// the DCB members the line names.
#include "PortLine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Win32Comm.h"
#include "support/CaseName.h"
#include "support/PortFacts.h"

namespace quillon {
namespace {

using P = LineParity;
using S = LineStopBits;
using F = LineFlow;

struct LineRow {
  const char* name;
  PortLine line;
  const char* mode;
  const char* shortText;
  const char* description;
  // What BuildCommDCBA makes of the mode string.
  BYTE dcbParity, dcbStop;
  bool outxCts, rtsHandshake, xon;
};

const LineRow kLines[] = {
    {"Quillon",
     {38400, 8, P::None, S::One, F::None},
     "baud=38400 parity=n data=8 stop=1 xon=off odsr=off octs=off dtr=on rts=on idsr=off",
     "38400 8N1",
     "38400 baud, 8 data bits, no parity, 1 stop bit, no flow control",
     NOPARITY,
     ONESTOPBIT,
     false,
     false,
     false},
    {"Quillon19200",
     {19200, 8, P::None, S::One, F::None},
     "baud=19200 parity=n data=8 stop=1"
     " xon=off odsr=off octs=off dtr=on rts=on idsr=off",
     "19200 8N1",
     "19200 baud, 8 data bits, no parity, 1 stop bit, no flow control",
     NOPARITY,
     ONESTOPBIT,
     false,
     false,
     false},
    {"EvenRtsCts",
     {115200, 8, P::Even, S::One, F::RtsCts},
     "baud=115200 parity=e data=8 stop=1"
     " xon=off odsr=off octs=on dtr=on rts=hs idsr=off",
     "115200 8E1 RTS/CTS",
     "115200 baud, 8 data bits, even parity, 1 stop bit, RTS/CTS flow control",
     EVENPARITY,
     ONESTOPBIT,
     true,
     true,
     false},
    {"OddSevenTwoXon",
     {9600, 7, P::Odd, S::Two, F::XonXoff},
     "baud=9600 parity=o data=7 stop=2"
     " xon=on odsr=off octs=off dtr=on rts=on idsr=off",
     "9600 7O2 XON/XOFF",
     "9600 baud, 7 data bits, odd parity, 2 stop bits, XON/XOFF flow control",
     ODDPARITY,
     TWOSTOPBITS,
     false,
     false,
     true},
    {"MarkFiveOneAndHalf",
     {110, 5, P::Mark, S::OneAndHalf, F::None},
     "baud=110 parity=m data=5 stop=1.5"
     " xon=off odsr=off octs=off dtr=on rts=on idsr=off",
     "110 5M1.5",
     "110 baud, 5 data bits, mark parity, 1.5 stop bits, no flow control",
     MARKPARITY,
     ONE5STOPBITS,
     false,
     false,
     false},
    {"SpaceSixTypedRate",
     {250000, 6, P::Space, S::One, F::None},
     "baud=250000 parity=s data=6 stop=1"
     " xon=off odsr=off octs=off dtr=on rts=on idsr=off",
     "250000 6S1",
     "250000 baud, 6 data bits, space parity, 1 stop bit, no flow control",
     SPACEPARITY,
     ONESTOPBIT,
     false,
     false,
     false},
    {"FiveDataTwoStop",
     {921600, 5, P::None, S::Two, F::None},
     "baud=921600 parity=n data=5 stop=2"
     " xon=off odsr=off octs=off dtr=on rts=on idsr=off",
     "921600 5N2",
     "921600 baud, 5 data bits, no parity, 2 stop bits, no flow control (5 data bits cannot "
     "take 2 stop bits)",
     NOPARITY,
     TWOSTOPBITS,
     false,
     false,
     false},
    {"EightDataOneAndHalf",
     {4000000, 8, P::None, S::OneAndHalf, F::None},
     "baud=4000000 parity=n data=8 stop=1.5"
     " xon=off odsr=off octs=off dtr=on rts=on idsr=off",
     "4000000 8N1.5",
     "4000000 baud, 8 data bits, no parity, 1.5 stop bits, no flow control (1.5 stop bits need "
     "5 data bits)",
     NOPARITY,
     ONE5STOPBITS,
     false,
     false,
     false},
};

class PortLineTest : public ::testing::TestWithParam<LineRow> {};

TEST_P(PortLineTest, ModeStringAndBack) {
  const LineRow& row = GetParam();
  EXPECT_EQ(ModeString(row.line), row.mode);
  EXPECT_EQ(ParsePortLine(row.mode), row.line);
  EXPECT_EQ(ShortText(row.line), row.shortText);
  EXPECT_EQ(DescribeLine(row.line), row.description);
}

// The string is one BuildCommDCBA takes, and it sets what the line says, flow control included,
// whatever the DCB held. (Wine 8's BuildCommDCBA refuses rts=hs, which Windows' mode grammar
// has: there the RTS/CTS string is refused whole.)
TEST_P(PortLineTest, BuildCommDcbTakesTheModeString) {
  const LineRow& row = GetParam();
  DCB dcb;
  std::memset(&dcb, 0xFF, sizeof dcb);
  if (row.rtsHandshake && !test::BuildCommDcbTakesRtsHandshake()) {
    // Refused as a whole, with the reason of a bad parameter, and the DCB as it was.
    EXPECT_FALSE(BuildCommDCBA(row.mode, &dcb)) << row.mode;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(dcb.BaudRate, 0xFFFFFFFFu);
    return;
  }
  ASSERT_TRUE(BuildCommDCBA(row.mode, &dcb)) << row.mode;
  EXPECT_EQ(dcb.BaudRate, row.line.baudRate);
  EXPECT_EQ(dcb.ByteSize, row.line.dataBits);
  EXPECT_EQ(dcb.Parity, row.dcbParity);
  EXPECT_EQ(dcb.StopBits, row.dcbStop);
  EXPECT_EQ(dcb.fOutxCtsFlow != 0, row.outxCts);
  EXPECT_EQ(dcb.fRtsControl == RTS_CONTROL_HANDSHAKE, row.rtsHandshake);
  EXPECT_EQ(dcb.fOutX != 0, row.xon);
  EXPECT_EQ(dcb.fInX != 0, row.xon);
  EXPECT_EQ(dcb.fOutxDsrFlow, 0u);
  EXPECT_EQ(dcb.fDsrSensitivity, 0u);
  EXPECT_EQ(dcb.fDtrControl, static_cast<DWORD>(DTR_CONTROL_ENABLE));
  EXPECT_EQ(dcb.fRtsControl,
            static_cast<DWORD>(row.rtsHandshake ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE));
}

INSTANTIATE_TEST_SUITE_P(Lines, PortLineTest, ::testing::ValuesIn(kLines),
                         quillon::test::CaseName());

struct RateRow {
  const char* typed;
  std::optional<std::uint32_t> rate;
};

class BaudRateTest : public ::testing::TestWithParam<RateRow> {};

TEST_P(BaudRateTest, TypedRate) { EXPECT_EQ(ParseBaudRate(GetParam().typed), GetParam().rate); }

INSTANTIATE_TEST_SUITE_P(
    Typed, BaudRateTest,
    ::testing::Values(RateRow{"110", 110}, RateRow{"115200", 115200}, RateRow{" 250000 ", 250000},
                      RateRow{"4000000", 4000000}, RateRow{"109", {}}, RateRow{"96", {}},
                      RateRow{"0", {}}, RateRow{"4000001", {}}, RateRow{"", {}}, RateRow{"   ", {}},
                      RateRow{"-9600", {}}, RateRow{"+9600", {}}, RateRow{"9600.0", {}},
                      RateRow{"9 600", {}}, RateRow{"1e5", {}}, RateRow{"fast", {}},
                      RateRow{"99999999999999999999999", {}}));

// Strings of other forms, or with values the dialog cannot show, are not a line of this model.
TEST(PortLineParseTest, RefusesOtherStrings) {
  for (const char* mode : {
           "",
           "baud=38400 parity=n data=8",                   // a key missing
           "baud=38400 parity=n data=8 stop=1 baud=9600",  // a key twice
           "38400,n,8,1",                                  // the old form
           "baud=96 parity=n data=8 stop=1",               // the two-digit short form
           "baud=38400 parity=x data=8 stop=1",
           "baud=38400 parity=n data=4 stop=1",
           "baud=38400 parity=n data=9 stop=1",
           "baud=38400 parity=n data=8 stop=3",
           "baud=38400 parity=n data=8 stop=1 octs=on rts=hs",  // some flow keys only
           "baud=38400 parity=n data=8 stop=1 xon=on odsr=off octs=on dtr=on rts=hs idsr=off",
           "baud=38400 parity=n data=8 stop=1 xon=off odsr=off octs=off dtr=hs rts=on idsr=off",
           "baud=38400 parity=n data=8 stop=1 xon=off odsr=off octs=off dtr=on rts=on idsr=off "
           "xon=off",
       }) {
    EXPECT_EQ(ParsePortLine(mode), std::nullopt) << '"' << mode << '"';
  }
  // The programs' own strings name no flow key: no flow control.
  EXPECT_EQ(ParsePortLine("baud=38400 parity=n data=8 stop=1"),
            (PortLine{38400, 8, P::None, S::One, F::None}));
  EXPECT_EQ(ParsePortLine("baud=19200 parity=n data=8 stop=1"),
            (PortLine{19200, 8, P::None, S::One, F::None}));
  // Blanks between keys and their order do not matter.
  EXPECT_EQ(ParsePortLine("  stop=2\tdata=7  parity=e baud=1200 "),
            (PortLine{1200, 7, P::Even, S::Two, F::None}));
}

TEST(PortLineListTest, ListedRatesRiseWithinTheRange) {
  ASSERT_EQ(std::size(kListedBaudRates), 15u);
  EXPECT_EQ(kListedBaudRates[0], 110u);
  EXPECT_EQ(kListedBaudRates[14], 921600u);
  for (std::size_t i = 1; i < std::size(kListedBaudRates); ++i) {
    EXPECT_LT(kListedBaudRates[i - 1], kListedBaudRates[i]);
  }
  EXPECT_STREQ(ParityText(P::Mark), "Mark");
  EXPECT_STREQ(StopBitsText(S::OneAndHalf), "1.5");
  EXPECT_STREQ(FlowText(F::RtsCts), "RTS/CTS");
  EXPECT_STREQ(FlowText(F::XonXoff), "XON/XOFF");
}

}  // namespace
}  // namespace quillon
