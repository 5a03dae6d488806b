#pragma once
// Presses on a window's single-line field as a person would, to show that
// the field is bound to its window's contextual edit menu.

#include "controls/text_fields.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace testing_support {

// A primary-button press goes on to the field and opens nothing; a
// secondary-button press opens `menu`, filled for this field, and never
// reaches the field.
inline void expectContextualEditMenu(QLineEdit *field, controls::EditCMenu *menu)
{
    ASSERT_NE(field, nullptr);
    ASSERT_NE(menu, nullptr);
    SCOPED_TRACE(field->objectName().toStdString());
    field->setText(QStringLiteral("abc"));
    menu->hide();
    menu->CMEditfield = nullptr;
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(menu->CMEditfield, nullptr);

    field->deselect();
    QTest::mousePress(field, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->CMEditfield, field);
    EXPECT_TRUE(menu->rows().contains(QStringLiteral("すべて選択")));
    menu->hide();
}

} // namespace testing_support
