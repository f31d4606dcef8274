// The controls of the launcher and of the two about boxes.
#pragma once

#include "form/key.h"

namespace kv::shell::ctl {

using K = ControlKind;

// frmkorvane, the launcher.
inline constexpr Key<K::Picture> imgsplash{"imgsplash"};
inline constexpr Key<K::Button> cmdstart_jlct{"cmdstart_jlct"};
inline constexpr Key<K::Button> start_shd{"start_shd"};
inline constexpr Key<K::Button> cmdend_to_system{"cmdend_to_system"};

// The about boxes frmjlcthelp and frmshdhelp.
inline constexpr Key<K::Frame> SSFrame1{"SSFrame1"};
inline constexpr Key<K::Panel> SSPanel1{"SSPanel1"};
inline constexpr Key<K::Panel> SSPanel2{"SSPanel2"};
inline constexpr Key<K::Panel> SSPanel3{"SSPanel3"};
inline constexpr Key<K::Panel> SSPanel4{"SSPanel4"};
inline constexpr Key<K::Panel> SSPanel5{"SSPanel5"};
inline constexpr Key<K::TextBox> Text1{"Text1"};
// frmjlcthelp only.
inline constexpr Key<K::Button> cmdhelp{"cmdhelp"};
inline constexpr Key<K::Button> cmdquit{"cmdquit"};
// frmshdhelp only.
inline constexpr Key<K::Button> Command1{"Command1"};

}  // namespace kv::shell::ctl
