// The controls of the CPT window frmjlct.
#pragma once

#include "form/key.h"

namespace kv::cpt::ctl {

using K = ControlKind;

// Menus.
inline constexpr Key<K::Menu> mnufile{"mnufile"};
// Each key's string is spelled exactly like its constant, here and in the rest of the header, so a
// rename has to change both. The buttons cmdinit_data and cmdopenfile have keys of their own,
// apart from the like-named menu items.
inline constexpr Key<K::MenuItem> mnufile_init_data{"mnufile_init_data"};
inline constexpr Key<K::MenuItem> mnufile_openfile{"mnufile_openfile"};
inline constexpr Key<K::MenuItem> mnufile_begincalculate{"mnufile_begincalculate"};
// This key and mnufile_sep2 have the same kind as the entries around them, so code that goes by
// kind alone meets them too.
inline constexpr Key<K::MenuItem> mnufile_sep1{"mnufile_sep1"};
inline constexpr Key<K::MenuItem> mnufile_beginnext{"mnufile_beginnext"};
inline constexpr Key<K::MenuItem> mnufile_sep2{"mnufile_sep2"};
// A different key from mnuquit_exit and cmdexit: naming one of the three does not address the
// other two.
inline constexpr Key<K::MenuItem> mnufile_exit{"mnufile_exit"};
inline constexpr Key<K::Menu> mnuoption{"mnuoption"};
inline constexpr Key<K::MenuItem> mnuoption_next1{"mnuoption_next1"};
inline constexpr Key<K::MenuItem> mnuoption_next2{"mnuoption_next2"};
inline constexpr Key<K::MenuItem> mnuoption_sep1{"mnuoption_sep1"};
inline constexpr Key<K::MenuItem> mnuoption_summary{"mnuoption_summary"};
inline constexpr Key<K::MenuItem> mnuoption_settlement{"mnuoption_settlement"};
inline constexpr Key<K::MenuItem> mnuoption_statistics{"mnuoption_statistics"};
// The site window: the layers of every hole of result files, coded and counted.
inline constexpr Key<K::MenuItem> mnuoption_site{"mnuoption_site"};
// The profile along the route of result files (its window is the Qt layer's).
inline constexpr Key<K::MenuItem> mnuoption_profile{"mnuoption_profile"};
inline constexpr Key<K::Menu> mnuprinter{"mnuprinter"};
inline constexpr Key<K::MenuItem> mnuprinter_setup{"mnuprinter_setup"};
inline constexpr Key<K::MenuItem> mnuprinter_sent{"mnuprinter_sent"};
inline constexpr Key<K::MenuItem> mnuprinter_preview{"mnuprinter_preview"};
inline constexpr Key<K::MenuItem> mnuprinter_export{"mnuprinter_export"};
inline constexpr Key<K::Menu> mnuquit{"mnuquit"};
inline constexpr Key<K::MenuItem> mnuquit_exit{"mnuquit_exit"};
inline constexpr Key<K::Menu> mnuhelp{"mnuhelp"};
inline constexpr Key<K::MenuItem> mnuhelp_about{"mnuhelp_about"};
// A menu of its own kind, with no item keys listed under it, unlike the menus above.
inline constexpr Key<K::Menu> mnushow_or_hide{"mnushow_or_hide"};

// Frame5 "钻孔描述": go-to and the hole's description.
inline constexpr Key<K::Frame> Frame5{"Frame5"};
// Goes with cmdgotono. The similarly named txtno is a separate box, paired with lblno.
inline constexpr Key<K::TextBox> txtgotono{"txtgotono"};
inline constexpr Key<K::Button> cmdgotono{"cmdgotono"};
inline constexpr Key<K::Label> lblno{"lblno"};
inline constexpr Key<K::TextBox> txtno{"txtno"};
inline constexpr Key<K::Label> lblwz{"lblwz"};
inline constexpr Key<K::TextBox> txtwz{"txtwz"};
inline constexpr Key<K::Label> lbltm{"lbltm"};
inline constexpr Key<K::TextBox> txttm{"txttm"};
inline constexpr Key<K::Label> lblbg{"lblbg"};
inline constexpr Key<K::TextBox> txtbg{"txtbg"};
inline constexpr Key<K::Label> lblh_deep{"lblh_deep"};
inline constexpr Key<K::TextBox> txth_deep{"txth_deep"};
inline constexpr Key<K::Label> lblkk{"lblkk"};
inline constexpr Key<K::TextBox> txtkk{"txtkk"};
// Label2 and Label3 break the pattern of the pairs above, where lblkk goes with txtkk: a label's
// key cannot be derived from txtzlzl or txtzlfh by swapping the prefix.
inline constexpr Key<K::Label> Label2{"Label2"};
inline constexpr Key<K::TextBox> txtzlzl{"txtzlzl"};
inline constexpr Key<K::Label> Label3{"Label3"};
inline constexpr Key<K::TextBox> txtzlfh{"txtzlfh"};

// Frame1 "命令按钮区".
inline constexpr Key<K::Frame> Frame1{"Frame1"};
inline constexpr Key<K::Button> cmdinit_program{"cmdinit_program"};
// The snapshot tool clicks this before cmdopenfile when it charts the first hole of a result file.
inline constexpr Key<K::Button> cmdinit_data{"cmdinit_data"};
// Despite the name this is a Line, as are Frame3 and Frame4. Only Frame1 and Frame5 have the Frame
// kind, so a key typed as a frame does not fit here.
inline constexpr Key<K::Line> Frame2{"Frame2"};
inline constexpr Key<K::Button> cmdopenfile{"cmdopenfile"};
inline constexpr Key<K::Button> cmdBegin_calculate{"cmdBegin_calculate"};
inline constexpr Key<K::Button> cmdnext{"cmdnext"};
inline constexpr Key<K::Button> cmdnext_rlt{"cmdnext_rlt"};
inline constexpr Key<K::Line> Frame3{"Frame3"};
inline constexpr Key<K::CheckBox> chkprinter_continue{"chkprinter_continue"};
inline constexpr Key<K::CheckBox> chkPaper_A3{"chkPaper_A3"};
inline constexpr Key<K::Line> Frame4{"Frame4"};
inline constexpr Key<K::Button> cmdsent_to_printer{"cmdsent_to_printer"};
inline constexpr Key<K::Button> cmdexit{"cmdexit"};

// The settlement panel.
inline constexpr Key<K::Panel> SSPAN{"SSPAN"};
// Three labels share this one name and are told apart by index, 0 to 2.
inline constexpr ArrayKey<K::Label> lblTitle{"lblTitle", 3};
// 0 to 2 name the inputs; 3 shows the result.
inline constexpr ArrayKey<K::Label> lblJCCJ{"lblJCCJ", 4};
// Box i belongs to label i of lblJCCJ for 0 to 2. There are four labels but three boxes, so a loop
// over the labels must not use its index here: label 3 has no box.
inline constexpr ArrayKey<K::TextBox> txtJCCJ{"txtJCCJ", 3};
// 0 "继续下一层", 1 "结束处理".
inline constexpr ArrayKey<K::Button> cmdCJJS_next{"cmdCJJS_next", 2};

}  // namespace kv::cpt::ctl
