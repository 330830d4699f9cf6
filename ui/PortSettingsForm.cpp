/*
 * Builds a modal dialog around a quillon::PortLine and hands back the edited line. ChoosePortLine
 * drives it: SetLine loads the controls, ShowModal runs them, and Line reads them back. The lists
 * hold only texts, so a selected row becomes a value through kParities, kStops and kFlows, or by
 * its offset from kMinDataBits; rows and arrays must therefore keep the same order. The baud rate
 * is free text and the one entry that can be refused, so Button1Click withholds mrOk until Line
 * yields a value.
 */
#include "PortSettingsForm.h"

#include <string>
#include <vector>

#include "Dialogs.h"
#include "FormLayout.h"

namespace {

constexpr char kCaption[] = "Port settings";
constexpr int kClientWidth = 340;
constexpr int kClientHeight = 236;
constexpr char kFontName[] = "Tahoma";
// A negative height measures the characters without their internal leading: 8 points at 96 pixels
// per inch is 8 * 96 / 72 = 10.67, rounded to 11.
constexpr int kFontHeight = -11;  // the main window's font
constexpr char kTakesEffectText[] = "The settings take effect at the next Connect.";

using quillon::LineFlow;
using quillon::LineParity;
using quillon::LineStopBits;

// The lists' entries, in the order of their enumerations.
constexpr LineParity kParities[] = {LineParity::None, LineParity::Odd, LineParity::Even,
                                    LineParity::Mark, LineParity::Space};
constexpr LineStopBits kStops[] = {LineStopBits::One, LineStopBits::OneAndHalf, LineStopBits::Two};
constexpr LineFlow kFlows[] = {LineFlow::None, LineFlow::RtsCts, LineFlow::XonXoff};

// Turns a value into its list row: LineParity::Even is third in kParities and gives 2. A value not
// in the array gives -1, which is no row.
template <class T, std::size_t N>
int IndexOf(const T (&values)[N], T value) {
  for (std::size_t i = 0; i < N; ++i) {
    if (values[i] == value) return static_cast<int>(i);
  }
  return -1;
}

// Makes one text per value in array order, so row i of the list stands for values[i], the same
// pairing that IndexOf and Line use.
template <class T, std::size_t N, class Text>
std::vector<std::string> Texts(const T (&values)[N], Text text) {
  std::vector<std::string> texts;
  for (const T value : values) texts.push_back(text(value));
  return texts;
}

}  // namespace

TPortSettingsForm::TPortSettingsForm(TComponent* Owner) : TForm(Owner) {
  SetName("PortSettingsForm");
  SetCaption(kCaption);
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetClientWidth(kClientWidth);
  SetClientHeight(kClientHeight);
  Font().SetName(kFontName);
  Font().SetHeight(kFontHeight);
  // Has to run before the handlers are attached: the control pointers start as nullptr and are set
  // in here.
  CreateComponents();
  Button1->OnClick = [this](TObject* sender) { Button1Click(sender); };
  Button2->OnClick = [this](TObject* sender) { Button2Click(sender); };
  ComboBox1->OnChange = [this](TObject* sender) { ComboBox1Change(sender); };
}

// Creates the controls from one table, then fills the lists. The list rows are 27 pixels apart
// (58, 85, 112, 139), but the first gap is 46, from 12 to 58, to leave room for Label7 under the
// rate. Button2 ends at 253 + 75 = 328, which keeps a 12 pixel margin in the 340 pixel client
// width.
void TPortSettingsForm::CreateComponents() {
  using vcl::kNoTab;
  constexpr auto Label = vcl::ControlKind::Label;
  constexpr auto Button = vcl::ControlKind::Button;
  constexpr auto ComboList = vcl::ControlKind::ComboList;
  constexpr auto ComboEdit = vcl::ControlKind::ComboEdit;
  // clang-format off
  vcl::CreateControls(*this, {
  //  field      name         kind       left  top  width height text              tab     enabled
    {Label1,    "Label1",    Label,      12,   15,   60,  13,  "&Baud rate",      kNoTab, true},
    {ComboBox1, "ComboBox1", ComboEdit, 100,   12,  121,  21,  "",                0,      true},
    {Label7,    "Label7",    Label,     100,   37,  228,  13,  "",                kNoTab, true},
    {Label2,    "Label2",    Label,      12,   61,   60,  13,  "&Data bits",      kNoTab, true},
    {ComboBox2, "ComboBox2", ComboList, 100,   58,  121,  21,  "",                1,      true},
    {Label3,    "Label3",    Label,      12,   88,   60,  13,  "&Parity",         kNoTab, true},
    {ComboBox3, "ComboBox3", ComboList, 100,   85,  121,  21,  "",                2,      true},
    {Label4,    "Label4",    Label,      12,  115,   60,  13,  "&Stop bits",      kNoTab, true},
    {ComboBox4, "ComboBox4", ComboList, 100,  112,  121,  21,  "",                3,      true},
    {Label5,    "Label5",    Label,      12,  142,   60,  13,  "&Flow control",   kNoTab, true},
    {ComboBox5, "ComboBox5", ComboList, 100,  139,  121,  21,  "",                4,      true},
    {Label6,    "Label6",    Label,      12,  172,  316,  13,  kTakesEffectText,  kNoTab, true},
    {Button1,   "Button1",   Button,    172,  199,   75,  25,  "OK",              5,      true},
    {Button2,   "Button2",   Button,    253,  199,   75,  25,  "Cancel",          6,      true},
  });
  // clang-format on
  Label1->SetFocusControl(ComboBox1);
  // A label can't take the focus itself; this link lets the access key marked by & in its caption,
  // here Alt+D, go to the box beside it.
  Label2->SetFocusControl(ComboBox2);
  Label3->SetFocusControl(ComboBox3);
  Label4->SetFocusControl(ComboBox4);
  Label5->SetFocusControl(ComboBox5);
  // Enter now acts as OK, and Escape as Cancel through the next call.
  Button1->SetDefault(true);
  Button2->SetCancel(true);

  std::vector<std::string> rates;
  for (const std::uint32_t rate : quillon::kListedBaudRates) rates.push_back(std::to_string(rate));
  ComboBox1->SetItems(rates);
  std::vector<std::string> sizes;
  // Row 0 is kMinDataBits, which is why SetLine subtracts it and Line adds it back. If it were 5,
  // 8 data bits would be row 3.
  for (int bits = quillon::kMinDataBits; bits <= quillon::kMaxDataBits; ++bits) {
    sizes.push_back(std::to_string(bits));
  }
  ComboBox2->SetItems(sizes);
  ComboBox3->SetItems(Texts(kParities, quillon::ParityText));
  ComboBox4->SetItems(Texts(kStops, quillon::StopBitsText));
  ComboBox5->SetItems(Texts(kFlows, quillon::FlowText));
}

void TPortSettingsForm::SetLine(const quillon::PortLine& line) {
  ComboBox1->SetText(std::to_string(line.baudRate));
  ComboBox2->SetItemIndex(line.dataBits - quillon::kMinDataBits);
  ComboBox3->SetItemIndex(IndexOf(kParities, line.parity));
  ComboBox4->SetItemIndex(IndexOf(kStops, line.stopBits));
  ComboBox5->SetItemIndex(IndexOf(kFlows, line.flow));
  // A refusal shown earlier says nothing about the rate just loaded.
  Label7->SetCaption("");
}

// Yields nothing only for a rate that ParseBaudRate refuses. The other fields rely on a row being
// selected in each list, since the row numbers index the arrays directly.
std::optional<quillon::PortLine> TPortSettingsForm::Line() const {
  const std::optional<std::uint32_t> rate = quillon::ParseBaudRate(ComboBox1->Text());
  if (!rate) return std::nullopt;
  quillon::PortLine line;
  line.baudRate = *rate;
  line.dataBits = quillon::kMinDataBits + ComboBox2->ItemIndex();
  line.parity = kParities[ComboBox3->ItemIndex()];
  line.stopBits = kStops[ComboBox4->ItemIndex()];
  line.flow = kFlows[ComboBox5->ItemIndex()];
  return line;
}

void TPortSettingsForm::Button1Click(TObject* /*Sender*/) {
  // Line is called only to test the rate here; ChoosePortLine calls it again for the value after
  // the dialog has closed.
  if (Line()) {
    SetModalResult(mrOk);
    return;
  }
  // The dialog stays open on the rate, its reason beside it.
  Label7->SetCaption(quillon::kBaudRateRefusedText);
  ComboBox1->SetFocus();
}

void TPortSettingsForm::Button2Click(TObject* /*Sender*/) { SetModalResult(mrCancel); }

void TPortSettingsForm::ComboBox1Change(TObject* /*Sender*/) { Label7->SetCaption(""); }

bool ChoosePortLine(quillon::PortLine& line) {
  // With no owner, the dialog belongs to this scope alone and is destroyed on return.
  TPortSettingsForm dialog(nullptr);
  dialog.SetLine(line);
  // On any result but mrOk the caller's line keeps its old value.
  if (dialog.ShowModal() != mrOk) return false;
  // Can be dereferenced without a test because Button1Click sets mrOk only after Line has returned
  // a value.
  line = *dialog.Line();
  return true;
}
