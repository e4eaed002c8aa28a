#include "ui/main_form.h"

#include <QFontDatabase>

#include "calc/calc.h"
#include "files/report.h"
#include "files/settings_file.h"
#include "platform/gui/application.h"
#include "platform/gui/message_box.h"

namespace lorvanta {
namespace {

// The design font, "ＭＳ Ｐゴシック", is a Windows font; IPAPGothic has the same metrics
// and Japanese glyphs, so the labels keep their widths where the first one is missing.
// Only the installed one of the two is asked for: Qt meets a missing family in a list by
// having fontconfig sort every font as a fallback for it, which was a fifth of the work
// until the window is mapped. The design font is known by its English name "MS PGothic"
// with this one as an alias, and the scalability query is the one that matches aliases.
QFont DesignFont(int PixelSize) {
  const QString Design = QStringLiteral(u"ＭＳ Ｐゴシック");
  QFont Font;
  Font.setFamily(QFontDatabase::isSmoothlyScalable(Design) ? Design : QStringLiteral(u"IPAPGothic"));
  Font.setPixelSize(PixelSize);
  return Font;
}

template <typename Control>
Control* Place(Control* Widget, const char* Name, int Left, int Top, int Width, int Height) {
  Widget->setObjectName(QLatin1String(Name));
  Widget->setGeometry(Left, Top, Width, Height);
  return Widget;
}

// A group box measures its frame in its font as soon as it is built. Built inside the
// form it would measure it in the form's 12-pixel font, which nothing in the window
// draws in, and so open a font engine of its own (a fontconfig match, 2 % of the work
// until the window is mapped); built alone, it measures in the application font, which
// every edit field's construction opens anyway.
TGroupBox* GroupBox(const QString& Caption, const QFont& Font, QWidget* Parent) {
  auto* Box = new TGroupBox(QString(), nullptr);
  Box->setFont(Font);
  Box->setTitle(Caption);
  Box->setParent(Parent);
  return Box;
}

std::u16string TextOf(const TEdit& Edit) { return Edit.text().toStdU16String(); }

}  // namespace

TMainForm::TMainForm() {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Lorvanta (Ver. 2) 20230224"));
  setFont(DesignFont(12));
  resize(485, 337);

  GroupBox1 = Place(GroupBox(QStringLiteral(u" Reference信号の情報 "), DesignFont(19), this), "GroupBox1", 0, 0, 485, 137);
  GroupBox1->Align = TAlign::alTop;
  Label1 = Place(new TLabel(QStringLiteral(u"Ref信号測定時の中心周波数 = "), GroupBox1), "Label1", 16, 32, 259, 19);
  Label2 = Place(new TLabel(QStringLiteral(u"Ref信号が中心から何ppmにでたか = "), GroupBox1), "Label2", 16, 64, 302, 19);
  Label3 = Place(new TLabel(QStringLiteral(u"ppm"), GroupBox1), "Label3", 432, 68, 32, 19);
  Label4 = Place(new TLabel(QStringLiteral(u"Ref信号の化学シフト値 = "), GroupBox1), "Label4", 16, 96, 208, 19);
  Label5 = Place(new TLabel(QStringLiteral(u"ppm"), GroupBox1), "Label5", 352, 104, 32, 19);
  Label7 = Place(new TLabel(QStringLiteral(u"MHz"), GroupBox1), "Label7", 424, 34, 35, 19);
  RefOmega0Edit = Place(new TEdit(QStringLiteral(u"150.0"), GroupBox1), "RefOmega0Edit", 272, 28, 145, 27);
  RefValueEdit = Place(new TEdit(QStringLiteral(u"37.8"), GroupBox1), "RefValueEdit", 320, 60, 105, 27);
  RefShiftEdit = Place(new TEdit(QStringLiteral(u"0.0"), GroupBox1), "RefShiftEdit", 224, 96, 121, 27);

  GroupBox2 = Place(GroupBox(QStringLiteral(u" 測定の情報 "), DesignFont(19), this), "GroupBox2", 0, 137, 492, 136);
  Label6 = Place(new TLabel(QStringLiteral(u"測定時の中心周波数 = "), GroupBox2), "Label6", 16, 32, 193, 19);
  Label8 = Place(new TLabel(QStringLiteral(u"MHz"), GroupBox2), "Label8", 360, 40, 35, 19);
  Label9 = Place(new TLabel(QStringLiteral(u"測定中心の化学シフト値 = "), GroupBox2), "Label9", 16, 96, 218, 19);
  Label10 = Place(new TLabel(QStringLiteral(u"ppm"), GroupBox2), "Label10", 360, 96, 32, 19);
  Label11 = Place(new TLabel(QStringLiteral(u"RTNで計算！"), GroupBox2), "Label11", 296, 64, 98, 16);
  QFont CalculateHint = DesignFont(16);
  CalculateHint.setBold(true);
  Label11->setFont(CalculateHint);
  QPalette Red = Label11->palette();
  Red.setColor(QPalette::WindowText, Qt::red);
  Label11->setPalette(Red);
  ObsOmega0Edit = Place(new TEdit(QStringLiteral(u"150.2"), GroupBox2), "ObsOmega0Edit", 208, 30, 145, 27);
  CenterPPMEdit = Place(new TEdit(QString(), GroupBox2), "CenterPPMEdit", 232, 94, 121, 27);

  GroupBox3 = Place(GroupBox(QStringLiteral(u"テキスト出力"), DesignFont(19), this), "GroupBox3", 0, 279, 485, 58);
  GroupBox3->Align = TAlign::alBottom;
  Label12 = Place(new TLabel(QStringLiteral(u"ファイル名 ="), GroupBox3), "Label12", 16, 24, 98, 19);
  FnameEdit = Place(new TEdit(QStringLiteral(u"d:\\Shift.txt"), GroupBox3), "FnameEdit", 120, 20, 274, 27);
  SaveBTN = Place(new TButton(QStringLiteral(u"Save"), GroupBox3), "SaveBTN", 400, 16, 75, 39);
  SaveBTN->setEnabled(false);

  // A screen reader names each field by its label and describes it by its unit; the
  // labels' texts carry no mnemonic, so they show unchanged.
  Label1->setBuddy(RefOmega0Edit);
  Label2->setBuddy(RefValueEdit);
  Label4->setBuddy(RefShiftEdit);
  Label6->setBuddy(ObsOmega0Edit);
  Label9->setBuddy(CenterPPMEdit);
  Label12->setBuddy(FnameEdit);
  RefOmega0Edit->setAccessibleDescription(Label7->text());
  RefValueEdit->setAccessibleDescription(Label3->text());
  RefShiftEdit->setAccessibleDescription(Label5->text());
  ObsOmega0Edit->setAccessibleDescription(Label8->text());
  CenterPPMEdit->setAccessibleDescription(Label10->text());

  setTabOrder(RefOmega0Edit, RefValueEdit);
  setTabOrder(RefValueEdit, RefShiftEdit);
  setTabOrder(RefShiftEdit, ObsOmega0Edit);
  setTabOrder(ObsOmega0Edit, CenterPPMEdit);
  setTabOrder(CenterPPMEdit, FnameEdit);
  setTabOrder(FnameEdit, SaveBTN);

  for (TEdit* Reference : {RefOmega0Edit, RefValueEdit, RefShiftEdit}) {
    Reference->OnKeyPress = [this](TEdit& Sender, char16_t& Key) { RefOmega0EditKeyPress(Sender, Key); };
  }
  ObsOmega0Edit->OnKeyPress = [this](TEdit& Sender, char16_t& Key) { ObsOmega0EditKeyPress(Sender, Key); };
  CenterPPMEdit->OnKeyPress = [this](TEdit& Sender, char16_t& Key) { CenterPPMEditKeyPress(Sender, Key); };
  SaveBTN->OnClick = [this] { SaveBTNClick(); };
  OnClose = [this] { FormClose(); };

  Application().RunHandler([this] { FormCreate(); });
}

void TMainForm::FormCreate() {
  SetOuterHeight(380);
  SetOuterWidth(500);
  const SettingsTexts Stored = LoadSettings(SettingsPath());
  RefOmega0Edit->setText(QString::fromStdU16String(Stored.RefOmega0));
  RefValueEdit->setText(QString::fromStdU16String(Stored.RefValue));
  RefShiftEdit->setText(QString::fromStdU16String(Stored.RefShift));
  ObsOmega0Edit->setText(QString::fromStdU16String(Stored.ObsOmega0));
  FnameEdit->setText(QString::fromStdU16String(Stored.OutPutFile));
}

void TMainForm::FormClose() {
  StoreSettings(SettingsPath(), {TextOf(*RefOmega0Edit), TextOf(*RefValueEdit), TextOf(*RefShiftEdit),
                                 TextOf(*ObsOmega0Edit), TextOf(*FnameEdit)});
}

void TMainForm::RefOmega0EditKeyPress(TEdit&, char16_t& Key) { Key = FilterReferenceFieldKey(Key); }

void TMainForm::ObsOmega0EditKeyPress(TEdit&, char16_t& Key) {
  if (Key == kEnterKey) {
    CalcCenterPPM();
    return;
  }
  Key = FilterObservationFieldKey(Key);
}

void TMainForm::CenterPPMEditKeyPress(TEdit&, char16_t& Key) { Key = FilterResultFieldKey(Key); }

void TMainForm::SaveBTNClick() {
  WriteReport(TextOf(*FnameEdit), {TextOf(*RefOmega0Edit), TextOf(*RefValueEdit), TextOf(*RefShiftEdit),
                                   TextOf(*ObsOmega0Edit), TextOf(*CenterPPMEdit)});
}

void TMainForm::CalcCenterPPM() {
  try {
    const std::u16string Result = ComputeCenterPPM(TextOf(*RefOmega0Edit), TextOf(*RefValueEdit),
                                                   TextOf(*RefShiftEdit), TextOf(*ObsOmega0Edit),
                                                   Application().FormatSettings());
    CenterPPMEdit->setText(QString::fromStdU16String(Result));
    SaveBTN->setEnabled(true);
  } catch (const std::exception&) {
    ShowMessage(*this, QStringLiteral("Wrong Input?"));
  }
}

}  // namespace lorvanta
