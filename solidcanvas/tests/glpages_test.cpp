// The light and material pages in a property sheet, driven as a user would.
#include "solidcanvas.h"
#include "typeddigits.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using winport::user::Click;
using winport::user::Type;

CString Text(CWnd& page, int id) {
    CString s;
    page.GetDlgItemText(id, s);
    return s;
}

// One arrow click of a spin as its notification: the handler subtracts delta from the value.
LRESULT Spin(CWnd& page, int id, int delta) {
    // iPos stays 0, so a result such as 13 + 5 = 18 must come from the value the page holds, not
    // from the notification.
    NMUPDOWN nm{};
    nm.hdr.hwndFrom = page.GetDlgItem(id)->m_hWnd;
    nm.hdr.idFrom = (UINT_PTR)id;
    nm.hdr.code = UDN_DELTAPOS;
    nm.iDelta = delta;
    // A result of 0 from UDN_DELTAPOS lets the spin control go on with its own change.
    return page.SendMessage(WM_NOTIFY, (WPARAM)id, (LPARAM)&nm);
}

// The colours are the same for all lights, so the tests tell them apart by position. nOff is 1 for
// a light that is off.
tagLIGHTSET Light(int off, int x, int y, int z, int infinite = 0) {
    tagLIGHTSET l{};
    l.nOff = off;
    l.crAmbient = RGB(10, 20, 30);
    l.crDiffuse = RGB(40, 50, 60);
    l.crSpecular = RGB(70, 80, 90);
    l.nPosX = x;
    l.nPosY = y;
    l.nPosZ = z;
    l.nInfinite = infinite;
    return l;
}

// The page belongs to the test and outlives the sheet, so what was stored can be read with
// GetLastData after the dialog has closed.
class GLPageTest : public ::testing::Test {
protected:
    void SetUp() override { winport::user::Reset(); }
    void TearDown() override { winport::user::Reset(); }
    // Shows the page in a sheet, runs the driver on it, and ends with OK.
    template <class Page> void Show(Page& page, std::function<void(CPropertySheet&, Page&)> driver) {
        CPropertySheet sheet("3D");
        sheet.AddPage(&page);
        // The driver is queued before DoModal, which blocks until the click on OK. It runs while
        // Show is still on the stack, so capturing by reference is sound.
        winport::user::OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
            driver(s, page);
            Click(&s, IDOK);
        });
        EXPECT_EQ(sheet.DoModal(), IDOK);
    }
};

TEST_F(GLPageTest, LightEditsReachTheTableOnlyByUpdateOrChangeOfLight) {
    tagLIGHTSET lights[4] = {Light(0, 1, 2, 3), Light(0, 11, 12, 13), Light(1, 21, 22, 23), Light(1, 31, 32, 33)};
    CPageLightSet page;
    EXPECT_EQ(page.m_nLightNumber, 0);
    page.SetInitData(lights);
    Show<CPageLightSet>(page, [](CPropertySheet&, CPageLightSet& p) {
        EXPECT_EQ(Text(p, IDC_EDITLIGHTNUMBER), "0");
        EXPECT_EQ(Text(p, IDC_EDITLIGHTX), "1");
        Type(&p, IDC_EDITLIGHTX, "77");
        // Minus one moves forward, because the delta is subtracted: 0 - (-1) = 1.
        EXPECT_EQ(Spin(p, IDC_SPINLIGHTNUMBER, -1), 0); // to light 1: light 0 keeps the 77
        EXPECT_EQ(Text(p, IDC_EDITLIGHTNUMBER), "1");
        EXPECT_EQ(Text(p, IDC_EDITLIGHTX), "11");
        Type(&p, IDC_EDITLIGHTX + 1, "55");
        Click(&p, IDC_BTTNRELOAD); // discarded
        EXPECT_EQ(Text(p, IDC_EDITLIGHTX + 1), "12");
        Type(&p, IDC_EDITLIGHTX + 1, "66");
        // Update stores the 66 in light 1. The Reload before it brought back the stored 12 in
        // place of 55.
        Click(&p, IDC_BTTNUPDATE);
        EXPECT_EQ(Spin(p, IDC_SPINLIGHTX + 2, -5), 0); // z 13 + 5, shown but not stored
        EXPECT_EQ(Text(p, IDC_EDITLIGHTX + 2), "18");
    });
    tagLIGHTSET out[4];
    // The filler makes a record that GetLastData leaves unwritten fail the comparisons.
    std::memset(out, 0xCD, sizeof out);
    page.GetLastData(out);
    EXPECT_EQ(out[0].nPosX, 77);
    EXPECT_EQ(out[1].nPosY, 66);
    // Still 13 although 18 was showing when OK was clicked: closing the sheet does not store
    // pending edits.
    EXPECT_EQ(out[1].nPosZ, 13);
    // The two lights that were never shown must come back byte for byte.
    EXPECT_EQ(std::memcmp(&out[2], &lights[2], sizeof(tagLIGHTSET) * 2), 0);
}

// The light number stays within 0 to 3 by the spin, and a number typed out of range never reaches past the
// table: the values go into the light that was shown.
TEST_F(GLPageTest, LightNumberStaysWithinTheFourLights) {
    tagLIGHTSET lights[4] = {Light(0, 1, 2, 3), Light(0, 11, 12, 13), Light(1, 21, 22, 23), Light(0, 31, 32, 33)};
    CPageLightSet page;
    page.SetInitData(lights);
    Show<CPageLightSet>(page, [](CPropertySheet&, CPageLightSet& p) {
        // From light 0 this asks for 0 - 1 = -1, which is held at 0.
        Spin(p, IDC_SPINLIGHTNUMBER, 1);
        EXPECT_EQ(Text(p, IDC_EDITLIGHTNUMBER), "0");
        // Five steps from 0 would reach 5; the number stops at 3, the last index of the table.
        for (int i = 0; i < 5; ++i)
            Spin(p, IDC_SPINLIGHTNUMBER, -1);
        EXPECT_EQ(Text(p, IDC_EDITLIGHTNUMBER), "3");
        EXPECT_EQ(Text(p, IDC_EDITLIGHTX), "31");
        Type(&p, IDC_EDITLIGHTNUMBER, "9");
        Type(&p, IDC_EDITLIGHTX, "-4");
        // The typed 9 gives 9 - 1 = 8, held at 3. The -4 is stored in light 3, the light last
        // shown, before the values are loaded again, so it is still there afterwards.
        Spin(p, IDC_SPINLIGHTNUMBER, 1);
        EXPECT_EQ(Text(p, IDC_EDITLIGHTNUMBER), "3");
        EXPECT_EQ(Text(p, IDC_EDITLIGHTX), "-4");
        Type(&p, IDC_EDITLIGHTNUMBER, "-7");
        // A delta of 0 leaves the typed -7 to be limited by itself, and it becomes 0.
        Spin(p, IDC_SPINLIGHTNUMBER, 0);
        EXPECT_EQ(Text(p, IDC_EDITLIGHTNUMBER), "0");
    });
    tagLIGHTSET out[4];
    page.GetLastData(out);
    EXPECT_EQ(out[3].nPosX, -4);
    // Lights 0 to 2 must be untouched, which shows that neither 9 nor -7 was used as an index for
    // storing.
    EXPECT_EQ(std::memcmp(&out[0], &lights[0], sizeof(tagLIGHTSET) * 3), 0);
}

TEST_F(GLPageTest, SwitchesEnableTheColoursAndThePosition) {
    tagLIGHTSET lights[4] = {Light(0, 1, 2, 3), Light(1, 0, 0, 0), Light(1, 0, 0, 0), Light(1, 0, 0, 0)};
    CPageLightSet page;
    page.SetInitData(lights);
    Show<CPageLightSet>(page, [](CPropertySheet&, CPageLightSet& p) {
        auto enabled = [&](int id) { return p.GetDlgItem(id)->IsWindowEnabled() != FALSE; };
        struct State {
            bool colours, infinite, position;
        };
        // The colour buttons and the infinite box depend on the light being on. The position also
        // needs the light not to be infinite.
        auto expect = [&](State s) {
            for (int id : {IDC_BTTNAMBIENT, IDC_BTTNDIFFUSE, IDC_BTTNSPECULAR})
                EXPECT_EQ(enabled(id), s.colours) << id;
            EXPECT_EQ(enabled(IDC_CHECKINFINITE), s.infinite);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(enabled(IDC_EDITLIGHTX + i), s.position);
                EXPECT_EQ(enabled(IDC_SPINLIGHTX + i), s.position);
            }
        };
        expect({true, true, true}); // on, not infinite
        Click(&p, IDC_CHECKINFINITE);
        expect({true, true, false});
        Click(&p, IDC_RADIOLIGHTCLOSE);
        expect({false, false, false});
        Click(&p, IDC_RADIOLIGHTOPEN);
        // The box kept its tick while the light was off, so this click clears it and the position
        // is enabled again.
        Click(&p, IDC_CHECKINFINITE);
        expect({true, true, true});
        Spin(p, IDC_SPINLIGHTNUMBER, -1); // light 1 is off
        expect({false, false, false});
    });
}

TEST_F(GLPageTest, ColourButtonsShowAndPickTheirColours) {
    tagLIGHTSET lights[4] = {Light(0, 1, 2, 3), Light(1, 0, 0, 0), Light(1, 0, 0, 0), Light(1, 0, 0, 0)};
    CPageLightSet page;
    page.SetInitData(lights);
    Show<CPageLightSet>(page, [](CPropertySheet&, CPageLightSet& p) {
        // The answer is queued before the click, since the colour dialog opens and closes inside
        // it.
        winport::user::AnswerNextColorDialog(IDOK, RGB(200, 100, 0));
        Click(&p, IDC_BTTNDIFFUSE);
        // The cancelled dialog offers a colour of its own, so a page that ignored the cancel would
        // show RGB(1, 1, 1) instead of the old specular colour.
        winport::user::AnswerNextColorDialog(IDCANCEL, RGB(1, 1, 1));
        Click(&p, IDC_BTTNSPECULAR);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap bm;
        bm.CreateBitmap(60, 30, 1, 32, nullptr);
        CBitmap* old = dc.SelectObject(&bm);
        for (const auto& [id, color] : {std::pair{IDC_BTTNAMBIENT, RGB(10, 20, 30)},
                                        std::pair{IDC_BTTNDIFFUSE, RGB(200, 100, 0)},
                                        std::pair{IDC_BTTNSPECULAR, RGB(70, 80, 90)}}) {
            // Each button paints over the one before at the same place, so the pixel is read
            // straight after each drawing.
            winport::DrawOwnerDrawnItem(p.GetDlgItem(id)->m_hWnd, dc.m_hDC);
            EXPECT_EQ(dc.GetPixel(5, 5), color) << id;
        }
        dc.SelectObject(old);
        // The picked colour is shown before this, but it reaches the table through Update.
        Click(&p, IDC_BTTNUPDATE);
    });
    const auto dialogs = winport::user::CommonDialogs();
    // The cancelled dialog is recorded too, hence two.
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].kind, "color");
    tagLIGHTSET out[4];
    page.GetLastData(out);
    EXPECT_EQ(out[0].crDiffuse, RGB(200, 100, 0));
    EXPECT_EQ(out[0].crSpecular, RGB(70, 80, 90));
}

TEST_F(GLPageTest, MaterialValuesOutsideTheirRangesAreRefused) {
    tagMATERIALPARA material{};
    // Three groups of three: ambient at 0, diffuse at 3, specular at 6. The fourth component of
    // each has no start value here.
    const double start[9] = {0.2, 0.2, 0.2, 0.8, 0.8, 0.8, 0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        material.dAmbient[k] = start[k];
        material.dDiffuse[k] = start[3 + k];
        material.dSpecular[k] = start[6 + k];
    }
    // Set to something other than 1 so that the check after GetLastData shows it being replaced.
    material.dAmbient[3] = 0.5;
    material.fShininess = 10;
    std::memset(material.pad, 0xAB, sizeof material.pad);
    CPageMaterial page;
    page.SetInitData(&material);
    Show<CPageMaterial>(page, [](CPropertySheet& s, CPageMaterial& p) {
        EXPECT_EQ(Text(p, IDC_EDITAMBIENTR), "0.2");
        EXPECT_EQ(Text(p, IDC_EDITSHININESS), "10");
        struct Case {
            int id;
            const char* bad;
            const char* good;
        };
        // The colour components run from -1 to 1 and the shininess from 0 to 128. The first three
        // good values are limits themselves, which shows that the limits are allowed.
        const Case cases[] = {{IDC_EDITAMBIENTR, "-1.5", "-1"},
                              {IDC_EDITSPECULARR + 2, "1.01", "1"},
                              {IDC_EDITSHININESS, "129", "128"},
                              {IDC_EDITSHININESS, "-0.5", "0.5"}};
        for (const Case& c : cases) {
            // Cleared for each case, so the count of one below belongs to this value alone.
            winport::user::ClearMessageBoxes();
            Type(&p, c.id, c.bad);
            EXPECT_FALSE(p.UpdateData(TRUE)) << c.bad;
            EXPECT_EQ(winport::user::MessageBoxes().size(), 1u) << c.bad;
            // The bad value has to go before the next case: left in place, it would be refused
            // again and hide the result for the next field.
            Type(&p, c.id, c.good);
        }
        // No UpdateData follows this edit, so the value reaches the page's data through the click
        // on OK.
        Type(&p, IDC_EDITDIFFUSER + 1, "-0.25");
        (void)s;
    });
    page.GetLastData(&material);
    EXPECT_EQ(material.dAmbient[0], -1);
    EXPECT_EQ(material.dDiffuse[1], -0.25);
    EXPECT_EQ(material.dSpecular[2], 1);
    // The last case typed 0.5 over the 128 accepted before it.
    EXPECT_EQ(material.fShininess, 0.5f);
    // The fourth components come back as 1 whatever they were: 0.5 for ambient, 0 for the other
    // two.
    EXPECT_EQ(material.dAmbient[3], 1);
    EXPECT_EQ(material.dDiffuse[3], 1);
    EXPECT_EQ(material.dSpecular[3], 1);
    EXPECT_EQ(material.pad[0], 0xAB); // bytes the page does not edit stay
}

// The shininess shows as the number typed (0.1, not the float's 0.100000001490116), and a page left as
// shown gives the same float back.
TEST_F(GLPageTest, ShininessShowsAsTypedAndComesBackUnchanged) {
    // The table keeps numbers that a float can hold and that are no larger than 128. With two
    // decimals that means at most 12800 digits units, since 12800 / 100 = 128.
    std::vector<typeddigits::Typed> table;
    for (int decimals : {2, 5})
        for (const typeddigits::Typed& t : typeddigits::Table(decimals, 4))
            if (typeddigits::FloatHolds(t) && t.digits <= 128 * typeddigits::Pow10(decimals))
                table.push_back(t);
    for (const typeddigits::Typed& t : table) {
        tagMATERIALPARA material{};
        material.fShininess = std::strtof(t.text.c_str(), nullptr);
        CPageMaterial page;
        page.SetInitData(&material);
        Show<CPageMaterial>(page, [&](CPropertySheet&, CPageMaterial& p) {
            // Compared as doubles, because as floats 0.1 and 0.100000001490116 are equal and the
            // difference would go unseen.
            EXPECT_EQ(std::strtod(Text(p, IDC_EDITSHININESS).GetString(), nullptr), std::strtod(t.text.c_str(), nullptr))
                << t.text;
        });
        // Saved first, because GetLastData writes into the same struct.
        const float before = material.fShininess;
        page.GetLastData(&material);
        EXPECT_EQ(material.fShininess, before) << t.text;
    }
}

TEST_F(GLPageTest, PagesAreMadeByName) {
    for (const char* name : {"CPageLightSet", "CPageMaterial"}) {
        // The lookup works by the class name as a string, so renaming a page class without
        // changing the callers makes this return null.
        CRuntimeClass* cls = CRuntimeClass::FromName(name);
        ASSERT_NE(cls, nullptr) << name;
        CObject* page = cls->CreateObject();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->IsKindOf(RUNTIME_CLASS(CPropertyPage)));
        // The caller owns what CreateObject returns. Deleting it through CObject is correct
        // because that destructor is virtual.
        delete page;
    }
}

} // namespace
