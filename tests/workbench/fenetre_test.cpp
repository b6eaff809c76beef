// The main window: grid geometry, rebuild, closing.
#include "tests/workbench/harness.h"
#include "workbench/parametrage.h"

using namespace harness;
using namespace parametrage;

class Fenetre : public WorkbenchTest {};

TEST_F(Fenetre, DefaultGeometryPlacesPanelAndCells) {
  StartForm();
  EXPECT_EQ(MargeGauche, 31);
  EXPECT_EQ(MargeHaute, 13);
  platform::TPanel p = form->Panel1();
  EXPECT_EQ(p.Left(), 31);
  EXPECT_EQ(p.Top(), 13);
  EXPECT_EQ(p.Width(), 495);
  EXPECT_EQ(p.Height(), 495);
  const int xs[9] = {3, 57, 111, 168, 222, 276, 333, 387, 441};
  for (int n = 0; n < 81; ++n) {
    platform::TImage& img = tabCase[size_t(n)]->Img();
    EXPECT_EQ(img.Left(), xs[n % 9]) << n;
    EXPECT_EQ(img.Top(), xs[n / 9]) << n;
    EXPECT_EQ(img.Width(), 52);
    EXPECT_EQ(img.Name(), "MyImage_" + std::to_string(n));
  }
  EXPECT_EQ(form->LblSdqi().Top(), 513);
  EXPECT_EQ(form->LblSdqi().Left(), 5);
  EXPECT_EQ(form->CptSdqi().Left(), 5 + form->LblSdqi().Width() + 2);
  EXPECT_EQ(form->LblSdqi().Caption(), "clichés=");
  EXPECT_EQ(form->CptSdqi().Caption(), "0");
}
