// The controls of the soil-test window frmshd.
#pragma once

#include "form/key.h"

namespace kv::soil::ctl {

using K = ControlKind;

// Menus.
inline constexpr Key<K::Menu> mnufile{"mnufile"};
inline constexpr Key<K::MenuItem> mnufile_init{"mnufile_init"};
inline constexpr Key<K::MenuItem> mnufile_sep1{"mnufile_sep1"};
inline constexpr Key<K::MenuItem> mnufile_openfile{"mnufile_openfile"};
inline constexpr Key<K::MenuItem> mnufile_calculate{"mnufile_calculate"};
inline constexpr Key<K::MenuItem> mnufile_sep2{"mnufile_sep2"};
inline constexpr Key<K::MenuItem> mnufile_next{"mnufile_next"};
inline constexpr Key<K::MenuItem> mnufile_sep3{"mnufile_sep3"};
inline constexpr Key<K::MenuItem> mnufile_quit{"mnufile_quit"};
inline constexpr Key<K::Menu> mnuother{"mnuother"};
inline constexpr Key<K::MenuItem> mnuother_more{"mnuother_more"};
inline constexpr Key<K::Menu> mnuhelp{"mnuhelp"};
inline constexpr Key<K::MenuItem> mnuabout{"mnuabout"};
inline constexpr Key<K::Menu> mnumenu_button{"mnumenu_button"};

// The sample's plots beside the check frame.
inline constexpr Key<K::Drawing> picplots{"picplots"};

// Command frame.
inline constexpr Key<K::Frame> Frammain{"Frammain"};
inline constexpr Key<K::Button> cmdmain_init{"cmdmain_init"};
inline constexpr Key<K::Line> Line1{"Line1"};
inline constexpr Key<K::Button> cmdmain_openfile{"cmdmain_openfile"};
inline constexpr Key<K::Button> cmdmain_calculate{"cmdmain_calculate"};
inline constexpr Key<K::Button> cmdmain_next{"cmdmain_next"};
inline constexpr Key<K::Button> cmdquit{"cmdquit"};

// Library frame.
inline constexpr Key<K::Frame> Framinit{"Framinit"};
inline constexpr Key<K::Label> lblbzp_name{"lblbzp_name"};
inline constexpr Key<K::TextBox> txtbzp_name{"txtbzp_name"};
inline constexpr Key<K::Label> lblhd_name{"lblhd_name"};
inline constexpr Key<K::TextBox> txthd_name{"txthd_name"};
inline constexpr Key<K::Label> lbllh_name{"lbllh_name"};
inline constexpr Key<K::TextBox> txtlh_name{"txtlh_name"};
inline constexpr Key<K::Button> cmdinit_ok{"cmdinit_ok"};
inline constexpr Key<K::Button> cmdinit_cancel{"cmdinit_cancel"};

// Check frame: heading, the four test frames with their rows, results.
inline constexpr Key<K::Frame> Framcheckresult{"Framcheckresult"};
inline constexpr Key<K::Label> lblwz{"lblwz"};
inline constexpr Key<K::TextBox> txtwz{"txtwz"};
inline constexpr Key<K::Label> lbldeep{"lbldeep"};
inline constexpr Key<K::TextBox> txtdeep{"txtdeep"};
inline constexpr Key<K::Label> lblno{"lblno"};
inline constexpr Key<K::TextBox> txtno{"txtno"};
inline constexpr Key<K::Frame> Framcheckhd{"Framcheckhd"};
// The 3 here and in the bz arrays must match the bool arrays of ConfirmedRows and the loops of
// Calculate_Sample; a change to one needs the others.
inline constexpr ArrayKey<K::Label> lblhd{"lblhd", 3};
inline constexpr ArrayKey<K::TextBox> txthd{"txthd", 3};
inline constexpr ArrayKey<K::CheckBox> chkhd{"chkhd", 3};
inline constexpr Key<K::Frame> Framcheckbz{"Framcheckbz"};
inline constexpr ArrayKey<K::Label> lblbz{"lblbz", 3};
inline constexpr ArrayKey<K::TextBox> txtbz{"txtbz", 3};
inline constexpr ArrayKey<K::CheckBox> chkbz{"chkbz", 3};
inline constexpr Key<K::Frame> Framcheckhsl{"Framcheckhsl"};
inline constexpr ArrayKey<K::Label> lblhsl{"lblhsl", 6};
// Shows percent, while the record's HslW holds the fraction; fillRow applies the factor 100.
inline constexpr ArrayKey<K::TextBox> txthsl{"txthsl", 6};
inline constexpr ArrayKey<K::CheckBox> chkhsl{"chkhsl", 6};
inline constexpr Key<K::Frame> Framchecksyx{"Framchecksyx"};
// The six rows form three cone groups: group g takes rows 2g and 2g + 1, so group 2 has rows 4 and
// 5. Reordering the rows would average the wrong pairs.
inline constexpr ArrayKey<K::Label> lblsyx{"lblsyx", 6};
inline constexpr ArrayKey<K::TextBox> txtsyx{"txtsyx", 6};
// Its two states mean different things to the plots: enabled makes the row's mark appear, enabled
// and ticked makes it filled and puts the row into its group's mean.
inline constexpr ArrayKey<K::CheckBox> chksyx{"chksyx", 6};
inline constexpr Key<K::Label> lblh1{"lblh1"};
inline constexpr Key<K::Label> lblh2{"lblh2"};
// One label per cone group, hence 3 beside the 6 rows. Calculate_Sample writes them only when
// HasLimits is not zero.
inline constexpr ArrayKey<K::Label> lblsyxh1{"lblsyxh1", 3};
inline constexpr ArrayKey<K::Label> lblsyxh2{"lblsyxh2", 3};
// Takes the mean of the confirmed rows, prefixed "R=". The control kind is part of the key's type,
// so showMean, which asks for a Label key, cannot be handed a text box by mistake.
inline constexpr Key<K::Label> lblhd_r{"lblhd_r"};
inline constexpr Key<K::Label> lblbz_g{"lblbz_g"};
// In percent, although MeanW is a fraction: a mean of 0.2534 reads "W=25.34".
inline constexpr Key<K::Label> lblhsl_w{"lblhsl_w"};
// Holds both limits in one caption, "WL=" and "WP=", or kLimitsResetCaption when the cone test
// defines no line.
inline constexpr Key<K::Label> lblsyx_w{"lblsyx_w"};
inline constexpr Key<K::Button> cmdsavetofile{"cmdsavetofile"};
inline constexpr Key<K::Button> cmdnosave{"cmdnosave"};

// The rows of one test frame: label, value box and check box of each row.
struct TestRows {
  // The three arrays share one index: element k of each belongs to row k, and fillRow sets all
  // three together. The label is blank for a row without a container number.
  ArrayKey<K::Label> label;
  ArrayKey<K::TextBox> value;
  // Ticked by fillRow for a row with a value; the user's later changes are picked up by
  // confirmedRows.
  ArrayKey<K::CheckBox> confirm;
};
// The initialisers follow the member order label, value, confirm. The types tell the kinds of
// control apart but not the tests, so a label array of another test would compile and write
// captions into the wrong frame.
inline constexpr TestRows hdRows{lblhd, txthd, chkhd};
inline constexpr TestRows bzRows{lblbz, txtbz, chkbz};
// Shown with the scale 100, as are the syx rows; hdRows and bzRows use 1.
inline constexpr TestRows hslRows{lblhsl, txthsl, chkhsl};
inline constexpr TestRows syxRows{lblsyx, txtsyx, chksyx};

}  // namespace kv::soil::ctl
