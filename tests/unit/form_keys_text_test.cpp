#include <gtest/gtest.h>

#include "form/keys.h"
#include "form/text.h"

namespace varo {
namespace {

TEST(KeyLists, SizesAndMasking) {
    EXPECT_EQ(NavKeyList().size(), 18u);
    EXPECT_EQ(EditKeyList().size(), 22u);
    EXPECT_EQ(FieldKeyList(127).size(), 40u);
    EXPECT_EQ(MaskKeyList(65535), MaskKeyList(511));
    EXPECT_EQ(MaskKeyList(511), NavKeyList());
    EXPECT_EQ(MaskKeyList(0), std::string(18, '\xFE'));
    EXPECT_EQ(MaskKeyList(127).substr(14), "\xFE\xFE\xFE\xFE");
    // The lists as the PC keyboard codes them, built from the key table.
    EXPECT_EQ(NavKeyList(), std::string("\0\x48\0\x50\0\x49\0\x51\t \0\x0F\x1b \0\x77\0\x75", 18));
    EXPECT_EQ(EditKeyList(), std::string("\x04 \x19 \x15 \r \b \0\x4D\0\x4B\0\x52\0\x4F\0\x47\0\x53", 22));
}

TEST(KeyLists, FindKeyEntry) {
    struct Case { NavKeyMask mask; KeyCode key; int entry; };
    const KeyCode f1(FunctionKeyCode(1));
    const KeyCode alt_a("\0\x1E", 2);  // a key no list holds
    const Case cases[] = {
        {127, KeyCode(KeyUp), 1},        {127, KeyCode(KeyPgDn), 4},     {127, KeyCode(KeyTab), 5},
        {127, KeyCode(KeyShiftTab), 6},  {127, KeyCode(KeyEsc), 7},      {127, KeyCode(KeyCtrlHome), 0},
        {127, KeyCode(KeyCtrlEnd), 0},   {511, KeyCode(KeyCtrlHome), 8}, {511, KeyCode(KeyCtrlEnd), 9},
        {127, KeyCode(KeyCtrlD), 10},    {127, KeyCode(KeyCtrlY), 11},   {127, KeyCode(KeyCtrlU), 12},
        {127, KeyCode(KeyEnter), 13},    {127, KeyCode(KeyBackspace), 14}, {127, KeyCode(KeyRight), 15},
        {127, KeyCode(KeyDelete), 20},   {0, KeyCode(KeyUp), 0},         {0, KeyCode(KeyEsc), 0},
        {0, KeyCode(KeyEnter), 13},      {127, "\xFE", 0},               {127, KeyCode(KeySpace), 0},
        {127, "a", 0},                   {127, "7", 0},                  {127, f1, 0},
        {127, alt_a, 0},                 {127, "", 0},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(FindKeyEntry(FieldKeyList(k.mask), k.key), k.entry)
            << "mask " << k.mask << " key bytes " << k.key.size();
    }
    EXPECT_EQ(ExitCodeTable[static_cast<std::size_t>(FindKeyEntry(FieldKeyList(0), KeyEnter))], 0);
    const ExitCode nav[] = {-1, 1, -25, 25, 9, -9, 27, -99, 99};
    for (int e = 1; e <= 9; ++e) EXPECT_EQ(ExitCodeTable[static_cast<std::size_t>(e)], nav[e - 1]);
    for (int e = 10; e <= 20; ++e) EXPECT_EQ(ExitCodeTable[static_cast<std::size_t>(e)], 0);
}

TEST(Text, CentreText) {
    EXPECT_EQ(CentreText("abc", 8), "  abc   ");
    EXPECT_EQ(CentreText("", 5), "     ");
    EXPECT_EQ(CentreText("abcdef", 5), "abcde");
    EXPECT_EQ(CentreText("abcdefgh", 5), "abcde");  // two or more over: cut, no crash
    EXPECT_EQ(CentreText("x", 0), "");
    const std::string title = CentreText("INSTRUCTIONS", 78);
    EXPECT_EQ(title.find('I'), 33u);
    EXPECT_EQ(title.size(), 78u);
    const std::string odd = CentreText(std::string(35, 'x'), 78);
    EXPECT_EQ(odd.find('x'), 21u);
    EXPECT_EQ(odd.size() - odd.rfind('x') - 1, 22u);
}

TEST(Text, PadText) {
    EXPECT_EQ(PadText("abc", 5), "abc  ");
    EXPECT_EQ(PadText("abcdef", 4), "abcd");
    EXPECT_EQ(PadText("abc", 0), "");
    EXPECT_EQ(PadText("abc", -3), "");
}

std::vector<int> Items(std::string_view list) {
    ItemNumbers items{};
    const int count = ParseItemList(list, items);
    return {items.begin() + 1, items.begin() + 1 + count};
}

TEST(Text, ParseItemList) {
    using V = std::vector<int>;
    EXPECT_EQ(Items("1..6"), (V{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Items("1,3,5"), (V{1, 3, 5}));
    EXPECT_EQ(Items("1..3,5"), (V{1, 2, 3, 5}));
    EXPECT_EQ(Items("1,3..5"), (V{1, 3, 4, 5}));
    EXPECT_EQ(Items("7"), (V{7}));
    EXPECT_EQ(Items("5..3"), V{});
    EXPECT_EQ(Items(""), (V{0}));
    EXPECT_EQ(Items("1,"), (V{1, 0}));
    EXPECT_EQ(Items("2.6"), (V{3}));
    EXPECT_EQ(Items("2.5"), (V{2}));
    EXPECT_EQ(Items("3.5"), (V{4}));
    EXPECT_EQ(Items(" -2..1"), (V{-2, -1, 0, 1}));
}

TEST(Text, ParseItemListNeverOverrunsItsRoom) {
    ItemNumbers items{};
    items.fill(-7);
    EXPECT_EQ(ParseItemList("1..30000", items), kMaxItems);
    EXPECT_EQ(items[0], -7);
    EXPECT_EQ(items[10], 10);
    EXPECT_EQ(ParseItemList("1,2,3,4,5,6,7,8,9,10,11,12", items), kMaxItems);
    EXPECT_EQ(ParseItemList("-32768..32767", items), kMaxItems);
    EXPECT_EQ(ReadItemNumber("99999999999"), 32767);
    EXPECT_EQ(ReadItemNumber("  +4x"), 4);
    EXPECT_EQ(ReadItemNumber("x"), 0);
}

}  // namespace
}  // namespace varo
