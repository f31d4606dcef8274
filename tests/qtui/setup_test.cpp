#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDate>
#include <QFontInfo>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>

#include "qt_app.h"
#include "qtui/form_view.h"

namespace kv::qtui {
namespace {

TEST(Translations, QtButtonsReadInChinese) {
  testing::app();
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
  EXPECT_EQ(withoutMnemonic(box.button(QMessageBox::Ok)->text()), QStringLiteral("确定"));
  // What Qt's file dialog shows beside the names: sizes, dates, file types.
  EXPECT_EQ(QLocale().language(), QLocale::Chinese);
  EXPECT_FALSE(QLocale().toString(QDate(2026, 12, 31), QLocale::ShortFormat).contains(u"Dec"));
  EXPECT_EQ(QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory")).comment(),
            QStringLiteral("文件夹"));
}

TEST(Fonts, FacesTheSystemNamesResolveToInstalledFaces) {
  testing::app();
  const std::vector<std::pair<QString, QString>> cases = {
      {QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC")},
      {QStringLiteral("黑体"), QStringLiteral("Noto Sans CJK SC")},
      {QStringLiteral("楷体_GB2312"), QStringLiteral("Noto Serif CJK SC")},
      {QStringLiteral("隶书"), QStringLiteral("Noto Serif CJK SC")},
      {QStringLiteral("幼圆"), QStringLiteral("Noto Sans CJK SC")},
      {QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")},
  };
  for (const auto& [face, installed] : cases) {
    QFont f(face);
    f.setPointSizeF(12);
    EXPECT_EQ(QFontInfo(f).family(), installed) << face.toStdString();
  }
}

TEST(Fonts, ControlFontFallsBackToTheWindowFont) {
  testing::app();
  QFont window(QStringLiteral("MS Sans Serif"));
  window.setPointSizeF(8.25);
  window.setBold(true);

  const QFont unset = qtFont(Font{}, window);
  EXPECT_EQ(unset, window);

  const QFont sized = qtFont(Font{"", 12, false}, window);
  EXPECT_EQ(sized.families().value(0), QStringLiteral("MS Sans Serif"));
  EXPECT_DOUBLE_EQ(sized.pointSizeF(), 12);
  EXPECT_FALSE(sized.bold());

  const QFont own = qtFont(Font{"宋体", 7.5, true}, window);
  EXPECT_EQ(own.families().value(0), QStringLiteral("宋体"));
  EXPECT_DOUBLE_EQ(own.pointSizeF(), 7.5);
  EXPECT_TRUE(own.bold());
}

TEST(Mnemonics, MarkersAreDroppedFromAccessibleNames) {
  EXPECT_EQ(withoutMnemonic(QStringLiteral("退出(&X)")), QStringLiteral("退出(X)"));
  EXPECT_EQ(withoutMnemonic(QStringLiteral("A&&B")), QStringLiteral("A&B"));
  EXPECT_EQ(withoutMnemonic(QStringLiteral("打印")), QStringLiteral("打印"));
}

}  // namespace
}  // namespace kv::qtui
