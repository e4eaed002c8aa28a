#pragma once
// A top-level window with a single fixed border, named on the taskbar by the
// application's title (its icon text, _NET_WM_ICON_NAME on X11) whatever its caption.
//
// Its outer size (frame included) is set through SetOuterHeight and SetOuterWidth and
// kept while the window is in its normal state: the border cannot be dragged, by mouse
// or keyboard, yet the window manager offers maximize and minimize. The frame is known
// only once the window manager has framed the window, so the client size is corrected
// when it is. Maximized, the window fills what the window manager gives it; restored,
// it has its outer size again.
// Children aligned alTop or alBottom (TGroupBox::Align) follow the client area.
//
// A close request runs OnClose through the application's handler guard; when it
// raises, the error box shows and the window stays open.

#include <QSize>
#include <QWidget>
#include <functional>

namespace lorvanta {

class TForm : public QWidget {
  Q_OBJECT

public:
  TForm();
  void SetOuterHeight(int Height);
  void SetOuterWidth(int Width);
  std::function<void()> OnClose;

protected:
  bool event(QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

private:
  void KeepOuterSize();
  void AlignChildren();
  QSize outer_size_;
};

}  // namespace lorvanta
