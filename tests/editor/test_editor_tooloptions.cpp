// The option dialogs of the tool palette: the rectangle's corner radius, polygon or star, and
// curve simplification with its live preview, OK and Cancel.
#include "editor_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <cmath>

#include "editor/dlg_tbpoly.h"
#include "editor/dlg_tbrect.h"
#include "editor/dlg_tbsimplify.h"
#include "model/nbezier.h"

namespace editortest {
namespace {

using NODESUNIT::TPOINT;

TEST(RectangleOptions, TheRadiusEditTakesOnlyWholeNumbersInRange) {
  // The form reads the option when it is constructed, so it must be set first.
  ZELK3H::TTOOLBOX.RectRadius = 100;
  DLG_TBRECT::Tform_tbrect form;
  EXPECT_EQ(form.dtb_rectslider->value(), 100);
  EXPECT_EQ(form.dtb_rectradius->text(), QStringLiteral("100"));
  // One text above the range, one that is no number and one below the range. Each must leave both
  // the option and the slider at 100.
  for (const char* text : {"1200", "abc", "-5"}) {
    form.dtb_rectradius->setText(QString::fromLatin1(text));
    form.EditChanged();
    EXPECT_EQ(ZELK3H::TTOOLBOX.RectRadius, 100) << text;
    EXPECT_EQ(form.dtb_rectslider->value(), 100) << text;
  }
  form.dtb_rectradius->setText(QStringLiteral("250"));
  form.EditChanged();
  EXPECT_EQ(ZELK3H::TTOOLBOX.RectRadius, 250);
  EXPECT_EQ(form.dtb_rectslider->value(), 250);
  form.dtb_rectslider->setValue(0);
  EXPECT_EQ(ZELK3H::TTOOLBOX.RectRadius, 0) << "the slider writes the option as it moves";
}

TEST(PolygonOptions, TheChoiceHoldsAtOnceAndSetsTheLabels) {
  auto& T = ZELK3H::TTOOLBOX;
  T.PolyMode = 1;
  T.PolyPoints = 5;
  T.PolyRadius = 50;
  DLG_TBPOLY::Tform_tbpoly form;
  // isVisible is false for the children of a window that is not shown. Without this the check for
  // the inner slider would fail, and the later check that it is hidden would pass for no reason.
  form.show();
  EXPECT_TRUE(form.dtb_star->isChecked());
  EXPECT_EQ(form.dtb_sidespoints->text(), QStringLiteral("Number of points"));
  EXPECT_TRUE(form.dtb_innerslider->isVisible());
  form.dtb_polygon->click();
  EXPECT_EQ(T.PolyMode, 0);
  EXPECT_EQ(form.dtb_sidespoints->text(), QStringLiteral("Number of sides"));
  EXPECT_FALSE(form.dtb_innerslider->isVisible());
  form.dtb_sidesslider->setValue(7);
  EXPECT_EQ(T.PolyPoints, 7);
  EXPECT_EQ(form.dtb_sides->text(), QStringLiteral("7"));
  // The options were already written while the controls changed, so OK must only leave them alone.
  form.IDOK->click();
  EXPECT_EQ(T.PolyMode, 0);
  EXPECT_EQ(T.PolyPoints, 7);
}

// Gives each test a ring with far more points than its shape needs, plus an untouched copy in
// original to measure the result against.
class SimplifyOptions : public EditPanel {
 protected:
  void SetUp() override {
    EditPanel::SetUp();
    // a freehand-like ring: 48 short straight segments around a circle of radius 300
    NODES.IsCubic = 1;
    // Runs 49 times, and i % 48 makes the last point equal the first exactly, which closes the
    // ring. The 0.1 turns the start off the axis: the first point is (299, 30). Zero control
    // offsets keep the segments straight.
    for (int i = 0; i <= 48; ++i) {
      const double a = 2 * 3.14159265358979 * (i % 48) / 48 + 0.1;
      NODESUNIT::ADDPOINT(1, int16_t(std::lround(300 * std::cos(a))), int16_t(std::lround(300 * std::sin(a))), 0, 0, 0, 0);
    }
    // Copied before any dialog exists, because with SimplifyAuto on the constructor already
    // simplifies NODES.
    original = NODESUNIT::newNodes();
    *original = NODES;
    // The segment count must be stored before the segments are split.
    NODESUNIT::NUMSEGMENTS = NODESUNIT::POPULATEALLSEGMENTS();
    NODESUNIT::SPLITSEGMENTS();
    auto& T = ZELK3H::TTOOLBOX;
    T.SimplifyLimit = 100;
    T.SimplifyMaxError = 10;
    T.SimplifyAuto = true;
  }
  // The largest distance from a node of the original ring to the simplified contour.
  double deviation() const {
    std::vector<TPOINT> samples;
    const int c = 1;
    for (int k = 1; k < NODES.ContourCount[c]; ++k) {
      const int s = NODESUNIT::NODEREF(c, k);
      const TPOINT p0 = NODES.Points[s], p3 = NODES.Points[s + 1];
      // Control points are stored relative to their node, so they are added to it to get absolute
      // handles: Control2 leaves the start node and Control1 enters the end node.
      const TPOINT p1{p0.x + NODES.Control2[s].x, p0.y + NODES.Control2[s].y};
      const TPOINT p2{p3.x + NODES.Control1[s + 1].x, p3.y + NODES.Control1[s + 1].y};
      for (int i = 0; i <= 200; ++i) {
        NBEZIER::CNOUT cn;
        samples.push_back(NBEZIER::CUBICBEZIER2(p0, p1, p2, p3, i / 200.0, cn));
      }
    }
    double worst = 0;
    for (int k = 1; k <= original->ContourCount[1]; ++k) {
      const TPOINT q = original->Points[k];
      double best = 1e9;
      for (const TPOINT& p : samples) best = std::min(best, std::hypot(double(p.x - q.x), double(p.y - q.y)));
      worst = std::max(worst, best);
    }
    return worst;
  }
  std::unique_ptr<NODESUNIT::TNODES> original;
};

TEST_F(SimplifyOptions, AutoPreviewLowersThePointCountWithinTheTolerance) {
  DLG_TBSIMPLIFY::TForm_tbsimplify form;
  EXPECT_TRUE(form.dtb_auto->isChecked());
  EXPECT_FALSE(form.dtb_preview->isEnabled());
  // The 49 original points halve to 24 in whole numbers, so at most 23 may remain.
  EXPECT_LT(NODES.ContourCount[1], original->ContourCount[1] / 2);
  // 10 is the SimplifyMaxError from SetUp; the extra 2 allows for rounded coordinates and the gaps
  // between samples.
  EXPECT_LE(deviation(), 10 + 2);
  const int tight = NODES.ContourCount[1];
  // With auto preview on, moving the slider simplifies again without a click on Preview.
  form.dtb_maxslider->setValue(100);
  EXPECT_LE(NODES.ContourCount[1], tight) << "a looser tolerance keeps no more points";
  const int kept = NODES.ContourCount[1];
  form.IDOK->click();
  EXPECT_EQ(NODES.ContourCount[1], kept) << "OK keeps the last preview";
  EXPECT_LT(NODES.ContourCount[1], original->ContourCount[1]);
}

TEST_F(SimplifyOptions, CancelAfterPreviewsRestoresTheOutline) {
  DLG_TBSIMPLIFY::TForm_tbsimplify form;
  form.dtb_maxslider->setValue(50);
  form.dtb_limitslider->setValue(50);
  // Makes sure the previews changed something, or the comparison after Cancel would pass
  // trivially.
  EXPECT_NE(NODES.ContourCount[1], original->ContourCount[1]);
  form.IDCANCEL->click();
  EXPECT_TRUE(NODES == *original);
}

TEST_F(SimplifyOptions, WithoutAutoPreviewNothingChangesUntilPreview) {
  // Must be off before the form is built, since the constructor would otherwise run a preview.
  ZELK3H::TTOOLBOX.SimplifyAuto = false;
  DLG_TBSIMPLIFY::TForm_tbsimplify form;
  EXPECT_TRUE(form.dtb_preview->isEnabled());
  form.dtb_maxslider->setValue(50);
  EXPECT_TRUE(NODES == *original);
  form.dtb_preview->click();
  EXPECT_LT(NODES.ContourCount[1], original->ContourCount[1]);
}

}  // namespace
}  // namespace editortest
