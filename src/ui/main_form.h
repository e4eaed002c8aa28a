#pragma once
// The program's one window: the reference measurement (carrier, offset and shift of the
// reference signal), the measurement (its carrier, and the shift its centre lies at),
// and the text report's file name with the Save button.
//
// The controls carry the names of the form design, also as their objectName. Each edit
// field is its label's buddy, so assistive tools name it by that label's text
// (RefOmega0Edit: "Ref信号測定時の中心周波数 = ") and describe it by its unit ("MHz").

#include "platform/gui/controls.h"
#include "platform/gui/edit.h"
#include "platform/gui/form.h"

namespace lorvanta {

class TMainForm final : public TForm {
  Q_OBJECT

public:
  TMainForm();

  TGroupBox* GroupBox1;
  TLabel* Label1;
  TLabel* Label2;
  TLabel* Label3;
  TLabel* Label4;
  TLabel* Label5;
  TLabel* Label7;
  TEdit* RefOmega0Edit;
  TEdit* RefValueEdit;
  TEdit* RefShiftEdit;
  TGroupBox* GroupBox2;
  TLabel* Label6;
  TLabel* Label8;
  TLabel* Label9;
  TLabel* Label10;
  TLabel* Label11;
  TEdit* ObsOmega0Edit;
  TEdit* CenterPPMEdit;
  TGroupBox* GroupBox3;
  TLabel* Label12;
  TEdit* FnameEdit;
  TButton* SaveBTN;

public slots:
  void FormCreate();
  void FormClose();
  void RefOmega0EditKeyPress(lorvanta::TEdit& Sender, char16_t& Key);
  void ObsOmega0EditKeyPress(lorvanta::TEdit& Sender, char16_t& Key);
  void CenterPPMEditKeyPress(lorvanta::TEdit& Sender, char16_t& Key);
  void SaveBTNClick();

private:
  void CalcCenterPPM();
};

}  // namespace lorvanta
