#pragma once

#include <QColor>
#include <QDialog>

namespace ostrune {

class ClickableLabel;

// The about box: the program's logo, name, version and credits, with links to the web site,
// the download page and a contributor's mail address.
class TAboutForm : public QDialog {
  Q_OBJECT

 public:
  // Where the links lead.
  static const QString kHomePage;
  static const QString kDownloadPage;
  static const QString kContributorMail;

  explicit TAboutForm(QWidget* parent = nullptr);

  // The links' colour on a background: yellow where it stands out enough (a contrast ratio of
  // at least 4.5, as for body text), else yellow darkened just enough to reach that ratio.
  static QColor linkColour(const QColor& background);

  ClickableLabel* Logo;
  ClickableLabel* Label4;
  ClickableLabel* Label5;

 public slots:
  void LogoClick();
  void Label3Click();
  void Label4Click();
  void BtnOKClick();
};

}  // namespace ostrune
