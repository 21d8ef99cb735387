#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "IpAddressControl.h"

namespace kmr4150::test {
namespace {

class IpAddressControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    control.show();
    control.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&control));
    control.Field(0).setFocus();
  }

  IpAddressControl control;
};

TEST_F(IpAddressControlTest, AddressIsTheFourFieldsWithAnEmptyFieldAsZero) {
  control.SetAddress(0x0A010203u);
  EXPECT_EQ(control.Text(), "10.1.2.3");
  EXPECT_EQ(control.Field(3).text(), "3");
  control.Field(1).clear();
  EXPECT_EQ(control.Address(), 0x0A000203u);
  EXPECT_EQ(control.Text(), "10.0.2.3");
  control.SetAddress(0);
  EXPECT_EQ(control.Text(), "0.0.0.0");
  EXPECT_EQ(control.Field(0).text(), "0") << "shows 0.0.0.0, like the platform's control";
}

TEST_F(IpAddressControlTest, TypedAddressMovesOnAtDotsAndAtTheThirdDigit) {
  for (int i = 0; i < IpAddressControl::kFieldCount; ++i) control.Field(i).clear();
  // Each key to the field that has the focus then, as the keyboard sends it.
  for (const char key : std::string("192.1681.2"))
    QTest::keyClick(QApplication::focusWidget(), key);
  EXPECT_EQ(control.Text(), "192.168.1.2");
  EXPECT_EQ(QApplication::focusWidget(), &control.Field(3));
}

TEST_F(IpAddressControlTest, FieldRefusesWhatIsNoNumberFrom0To255) {
  QLineEdit& field = control.Field(0);
  field.clear();
  QTest::keyClicks(&field, "2a5-6");
  EXPECT_EQ(field.text(), "25") << "neither letters nor 256";
  field.clear();
  QTest::keyClicks(&field, "300");
  EXPECT_EQ(field.text(), "30");
  field.setText("255");
  EXPECT_EQ(control.Address() >> 24, 255u);
}

TEST_F(IpAddressControlTest, BackspaceInAnEmptyFieldGoesBackToTheFieldBefore) {
  control.SetAddress(0x01020304u);
  control.Field(2).clear();
  control.Field(2).setFocus();
  QTest::keyClick(&control.Field(2), Qt::Key_Backspace);
  EXPECT_EQ(QApplication::focusWidget(), &control.Field(1));
  QTest::keyClick(&control.Field(1), Qt::Key_Backspace);
  EXPECT_EQ(control.Field(1).text(), "") << "and deletes there";
}

}  // namespace
}  // namespace kmr4150::test
