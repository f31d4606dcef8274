"""End-to-end runs of the real program, as a user works it: every control is
found by its accessible name and role; prompts and file dialogs are the real
ones, answered from the keyboard. Run by run_e2e.sh inside a virtual X
session with a window manager and the accessibility bus."""
# pylint: disable=missing-function-docstring

import argparse
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import pyatspi

import korvane_ui as k

CPT = "静力触探综合成果整理"
SOIL = "土壤常规试验成果整理"
BUTTON = pyatspi.ROLE_PUSH_BUTTON


def answer(p, title, text=None, key="Return"):
    """Waits for the prompt or dialog of this title; types into it and presses a key."""
    p.dialog(title)
    time.sleep(0.3)
    if text is not None:
        p.keys("ctrl+a")
        p.type(text)
    p.keys(key)
    p.dialog_gone(title)


def choose_file(p, title, path):
    """The real file dialog: the name typed into its file name box, then Enter."""
    d = p.dialog(title)
    time.sleep(0.3)
    box = wait_focus_text(p, d)
    box.queryEditableText().setTextContents(path)
    p.keys("Return")
    p.dialog_gone(title)


def wait_focus_text(p, root):
    return k.wait_for("the file name box", lambda: next(
        (a for a in k.walk(root) if a.getRole() == pyatspi.ROLE_TEXT and
         k.states(a).contains(pyatspi.STATE_FOCUSED)), None))


# The report's date line shows the day of the run.
REPORT_DATE = re.compile("计算时间：[^\r]*".encode("gbk"))


def same_bytes(got_path, want_path, mask=None):
    with open(got_path, "rb") as f:
        got = f.read()
    if mask is not None:
        got = mask.sub("计算时间：(today)".encode("gbk"), got)
    with open(want_path, "rb") as f:
        want = f.read()
    if got != want:
        raise AssertionError("%s differs from %s:\n%r\n---\n%r" % (got_path, want_path, got, want))


def open_cpt_result(p, rlt):
    """The CPT window from the launcher with the result file rlt open."""
    launcher = p.window("Korvane")
    p.press(launcher, "进入静力触探综合成果整理")
    w = p.window(CPT)
    p.press(w, "初始化程序")
    p.press(w, "打开数据文件")
    choose_file(p, "输入数据文件", rlt)
    k.wait_for("result-file mode", lambda: p.find(w, "显示下一个孔", BUTTON, timeout=5))
    return w


def open_cpt_data(p, work, wait_maximised=False):
    """The CPT window from the launcher with the example data file open."""
    launcher = p.window("Korvane")
    p.press(launcher, "进入静力触探综合成果整理")
    w = p.window(CPT)
    if wait_maximised:
        k.wait_for("the CPT window maximised", lambda: maximised(p, CPT))
    p.press(w, "初始化程序")
    p.press(w, "打开数据文件")
    choose_file(p, "输入数据文件", os.path.join(work, "CPT.DAT"))
    k.wait_for("the first hole", lambda: p.text(p.find(w, "钻孔编号", pyatspi.ROLE_TEXT)) == "JT1")
    return w


def cpt_flow(p, work, expected):
    w = open_cpt_data(p, work)

    p.press(w, "开始计算、绘图")
    answer(p, "显示比例输入框", "1")
    answer(p, "分层情况输入框---按Ps值", "3,1.2,4.0,6.0")
    p.press(w, "保存结果到文件")
    choose_file(p, "输出数据文件", os.path.join(work, "OUT.RLT"))
    # A file that does not exist yet: the dialog asks before creating it.
    answer(p, "Korvane")
    k.wait_for("the result file", lambda: os.path.exists(os.path.join(work, "OUT.RLT")))

    p.press(w, "查看下一孔信息")
    k.wait_for("the second hole", lambda: p.text(p.find(w, "钻孔编号", pyatspi.ROLE_TEXT)) == "JT2")
    p.set_text(w, "要转到的钻孔编号", "JT4")
    p.press(w, "转到此孔JT4")
    k.wait_for("the fourth hole", lambda: p.text(p.find(w, "钻孔编号", pyatspi.ROLE_TEXT)) == "JT4")
    p.press(w, "开始计算、绘图")
    answer(p, "显示比例输入框", "1")
    answer(p, "分层情况输入框---按Ps值", "2,1.5,3.7")
    p.press(w, "保存结果到文件")
    choose_file(p, "输出数据文件", os.path.join(work, "OUT.RLT"))
    time.sleep(0.5)
    same_bytes(os.path.join(work, "OUT.RLT"), os.path.join(expected, "cpt_out.rlt"))

    # The result file read back: charted as it is read; the settlement panel.
    p.press(w, "初始化程序")
    p.press(w, "打开数据文件")
    choose_file(p, "输入数据文件", os.path.join(work, "OUT.RLT"))
    k.wait_for("result-file mode", lambda: p.find(w, "显示下一个孔", BUTTON, timeout=5))
    # 打印 to a PDF file through the real print dialog; with 连续打印 each
    # sheet moves on to the next hole, which is charted at once.
    sheets = os.path.join(work, "SHEETS.pdf")
    choose_pdf(p, w, sheets)
    p.press(w, "连续打印", pyatspi.ROLE_CHECK_BOX)
    k.wait_for("连续打印 checked", lambda: k.states(
        p.find(w, "连续打印", pyatspi.ROLE_CHECK_BOX)).contains(pyatspi.STATE_CHECKED))
    p.press(w, "打印")
    k.wait_for("the next hole", lambda: p.text(p.find(w, "钻孔编号", pyatspi.ROLE_TEXT)) == "JT4")
    label = p.find(w, "资料整理", pyatspi.ROLE_LABEL)
    k.wait_for("资料整理 enabled", lambda: k.states(label).contains(pyatspi.STATE_ENABLED))
    menu_item(p, w, "其他选项", "沉降计算")
    p.find(w, "继续下一层", BUTTON)
    p.press(w, "结束处理")
    p.press(w, "打印")
    printer = p.find(w, "打印", BUTTON)
    k.wait_for("the last hole printed", lambda: not k.states(printer).contains(
        pyatspi.STATE_ENABLED))
    p.press(w, "退出(X)")
    p.gone(CPT)
    # The document is complete once the window has closed: one A4 sheet a hole.
    k.wait_for("the PDF document", lambda: os.path.exists(sheets) and pdf_pages(sheets) == 2)
    text = pdf_text(sheets)
    for hole in ("JT1", "JT4"):
        if hole not in text:
            raise AssertionError("no sheet of %s in the PDF:\n%s" % (hole, text))


MENU_KEY = re.compile(r"\([A-Z0-9]\)$")


def menu_caption(name):
    """A menu's or item's caption without the key shown after it: "打印预览(V)"."""
    return MENU_KEY.sub("", name or "")


def menu_item(p, w, menu, item, opens_dialog=False):
    """Opens a menu of the menu bar the way a screen reader user does: the
    menu's action, then the item's. An item that opens a modal dialog does not
    answer the bus until the dialog closes, so it is pressed from a thread."""
    bar = next(a for a in k.walk(w) if a.getRole() == pyatspi.ROLE_MENU_BAR)
    m = k.wait_for("menu " + menu, lambda: next(
        (a for a in k.walk(bar) if menu_caption(a.name) == menu and k.showing(a)), None))
    m.queryAction().doAction(0)
    it = k.wait_for("menu item " + item, lambda: next(
        (a for win in p.windows() for a in k.walk(win)
         if menu_caption(a.name) == item and a.getRole() == pyatspi.ROLE_MENU_ITEM and
         k.showing(a)), None))
    k.wait_for(item + " enabled", lambda: k.states(it).contains(pyatspi.STATE_ENABLED))
    if not opens_dialog:
        it.queryAction().doAction(0)
        return

    def press():
        try:
            it.queryAction().doAction(0)
        except Exception:  # the reply waits for the dialog; the press took place
            pass
    threading.Thread(target=press, daemon=True).start()


def choose_pdf(p, w, path):
    """打印机设置: the real print dialog, printing into a PDF file."""
    menu_item(p, w, "打印机出图", "打印机设置", opens_dialog=True)
    d = p.dialog("打印")
    p.find(d, "打印到文件(PDF)", pyatspi.ROLE_COMBO_BOX)
    p.set_text(d, "输出文件(F)：", path)
    p.press(d, "打印(P)")
    p.dialog_gone("打印")


def pdf_text(path):
    return subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True,
                          text=True, check=True).stdout


def pdf_pages(path):
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
    return int(re.search(r"Pages:\s+(\d+)", info).group(1))


def soil_checking(p, work):
    """The soil window from the launcher to the first sample in the check frame."""
    launcher = p.window("Korvane")
    p.press(launcher, "进入土壤常规试验成果整理")
    w = p.window(SOIL)
    p.press(w, "准备数据库")
    p.press(w, "确定")
    p.press(w, "打开数据文件")
    choose_file(p, "打开数据文件", os.path.join(work, "SOIL.DAT"))
    p.press(w, "计    算")
    p.find(w, "存入文件", BUTTON)
    return w


def soil_flow(p, work, expected):
    w = soil_checking(p, work)
    p.press(w, "存入文件")
    choose_file(p, "存入汇总文件", os.path.join(work, "SUM.CSV"))
    k.wait_for("the summary", lambda: os.path.exists(os.path.join(work, "SUM.CSV")))
    p.press(w, "计算(下一个)")
    p.press(w, "存入文件")
    choose_file(p, "存入汇总文件", os.path.join(work, "SUM.CSV"))
    time.sleep(0.5)
    p.press(w, " 进入下一轮")
    same_bytes(os.path.join(work, "SUM.CSV"), os.path.join(expected, "soil_sum.csv"))
    same_bytes(os.path.join(work, "SUM.OUT"), os.path.join(expected, "soil_sum.out"), REPORT_DATE)
    p.press(w, "退出")
    p.gone(SOIL)


# The first sample's cone readings as the check frame shows them.
SOIL_CONE_READINGS = {"h1 第1组": "4.1", "h1 第2组": "10", "h1 第3组": "17.7",
                      "h2 第1组": "4.3", "h2 第2组": "10.2", "h2 第3组": "17.9"}
# The frames of the check frame: an empty label of theirs must not read as one.
SOIL_FRAMES = ("天然容重", "比重", "天然含水量", "塑液限含水量")
SOIL_PLOTS = "液塑限图与塑性图"


def wait_reads(what, probe, want, timeout=10):
    """Waits until probe() reads `want`; fails with what it read last."""
    got = []

    def same():
        got[:] = [probe()]
        return got[0] == want
    try:
        k.wait_for(what, same, timeout)
    except k.Timeout:
        last = got[0] if got else None
        raise AssertionError("%s reads %r, not %r" % (what, last, want)) from None


def labels_shown(w):
    return [a for a in k.walk(w) if a.getRole() == pyatspi.ROLE_LABEL and k.showing(a)]


def soil_reading_flow(p, work, expected):
    """What a screen reader reads of the soil window: the cone readings by
    their labels, no empty label, and the plots' results."""
    w = soil_checking(p, work)

    def readings():
        got = {}
        for a in labels_shown(w):
            name, _, shown = a.name.partition("：")
            if name in SOIL_CONE_READINGS:
                got[name] = shown
        return got
    wait_reads("the cone readings", readings, SOIL_CONE_READINGS)
    mute = [a.name for a in labels_shown(w) if not a.name.strip() or a.name in SOIL_FRAMES]
    if mute:
        raise AssertionError("labels that show nothing read %r" % mute)

    # The standard's two lines agree on this sample; its point is on the
    # plasticity chart before the save.
    stored = ("液塑限联合测定：WL=36.53，WP=19.75，两线在hp处含水率差 0.1%。塑性图：WL=36.53，"
              "WP=19.75，Ip=16.78，IL=0.27，低液限粘土CL  可塑，WL(76)=30.78  Ip(76)=10.97  "
              "IL(76)=0.40。")
    plots = p.find(w, SOIL_PLOTS)
    wait_reads("the plots' description", lambda: plots.description, stored)
    p.press(w, "存入文件")
    choose_file(p, "存入汇总文件", os.path.join(work, "SUM.CSV"))
    k.wait_for("the summary", lambda: os.path.exists(os.path.join(work, "SUM.CSV")))
    wait_reads("the stored sample's plots", lambda: p.find(w, SOIL_PLOTS).description, stored)
    # The next sample shows its own readings; the second has no limits.
    p.press(w, "计算(下一个)")
    wait_reads("the next sample's cone labels", readings, {})
    p.press(w, "不存盘")
    p.press(w, "退出")
    p.gone(SOIL)


CPT_CHART = "静力触探成果图"


def cpt_chart(p, w):
    """The window's drawing surface, which the bus shows as the chart."""
    chart = next((a for a in k.walk(w) if a.getRole() == pyatspi.ROLE_CHART and
                  a.name == CPT_CHART), None)
    if chart is None:
        raise AssertionError("no chart named %s" % CPT_CHART)
    return chart


def chart_description(p, w):
    return cpt_chart(p, w).description


def cpt_reading_flow(p, work, expected):
    """What a screen reader reads of the CPT chart, as it changes."""
    w = open_cpt_data(p, work)
    if chart_description(p, w):
        raise AssertionError("an empty chart reads " + chart_description(p, w))
    p.press(w, "开始计算、绘图")
    answer(p, "显示比例输入框", "1")
    p.dialog("分层情况输入框---按Ps值")
    wait_reads("the preview", lambda: chart_description(p, w),
               "Ps-H 曲线预览：钻孔JT1（K12+350 左20m），孔深 6.0 m，正在输入分层。")
    answer(p, "分层情况输入框---按Ps值", "3,1.2,4.0,6.0")
    wait_reads("the chart of JT1", lambda: chart_description(p, w), CPT_JT1_CHART)
    p.press(w, "初始化程序")
    wait_reads("the cleared chart", lambda: chart_description(p, w), "")
    p.press(w, "退出(X)")
    p.gone(CPT)


# JT1 of the sample file layered 3,1.2,4.0,6.0: each Ps as 分层统计 gives it,
# the bearing capacity and modulus from the sample basic.dat's tables.
CPT_JT1_CHART = (
    "静力触探成果图：钻孔JT1（K12+350 左20m），孔深 6.0 m，分 3 层。"
    "第1层：深度(m) 0.0～1.2，读数个数 12，平均值(MPa) 1.52，标准差(MPa) 0.08，变异系数 0.056，"
    "最小值(MPa) 1.43，最大值(MPa) 1.66，基本承载力(MPa) 0.18，压缩模量(MPa) 6.8。"
    "第2层：深度(m) 1.2～4.0，读数个数 28，平均值(MPa) 0.61，标准差(MPa) 0.04，变异系数 0.072，"
    "最小值(MPa) 0.55，最大值(MPa) 0.70，基本承载力(MPa) 0.09，压缩模量(MPa) 3.5。"
    "第3层：深度(m) 4.0～6.0，读数个数 20，平均值(MPa) 1.40，标准差(MPa) 0.09，变异系数 0.063，"
    "最小值(MPa) 1.24，最大值(MPa) 1.56，基本承载力(MPa) 0.17，压缩模量(MPa) 6.5。")


def extents(acc):
    return acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def inside(inner, outer):
    return (inner.x >= outer.x and inner.y >= outer.y and
            inner.x + inner.width <= outer.x + outer.width and
            inner.y + inner.height <= outer.y + outer.height)


def managed_state(p, title):
    """The window's state as its manager keeps it; None while no manager has
    taken the window (only a managed window has frame extents, and on one
    that is not, the toolkit writes the state itself)."""
    state = p.xprop(p.xid(title), "_NET_WM_STATE", "_NET_FRAME_EXTENTS")
    return state if "_NET_FRAME_EXTENTS(CARDINAL) =" in state else None


def maximised(p, title):
    state = managed_state(p, title)
    return bool(state and "_NET_WM_STATE_MAXIMIZED_VERT" in state and
                "_NET_WM_STATE_MAXIMIZED_HORZ" in state)


def all_shown_inside(w, names):
    """Every named control is on screen inside its window."""
    box = extents(w)
    for name in names:
        a = next((a for a in k.walk(w) if a.name == name and k.showing(a)), None)
        if a is None or not inside(extents(a), box):
            raise AssertionError("%s is cut off or missing in %s" % (name, w.name))


KEEP = None


def keep_screen(name):
    """With --keep: the screen as it is now, to look at afterwards."""
    if KEEP:
        time.sleep(0.5)
        k.screenshot(os.path.join(KEEP, name))


def screens_flow(p, work, expected):
    """The screen and focus rules at one screen setting."""
    launcher = p.window("Korvane")
    p.press(launcher, "进入静力触探综合成果整理")
    w = p.window(CPT)
    k.wait_for("the CPT window maximised by the window manager", lambda: maximised(p, CPT))
    all_shown_inside(w, ["继续下一次计算", "初始化程序", "打开数据文件", "开始计算、绘图",
                         "查看下一孔信息", "打印", "退出(X)", "资料复核"])
    # 继续下一次计算 maximises the window again, as the window manager reports.
    def unmaximise():
        # Asked again until the window manager has taken it: a request sent
        # while it still settles the first maximising may be lost. The window
        # is looked up each time, as maximised() does, so a request never
        # goes to a window id the toolkit has since replaced.
        subprocess.run(["wmctrl", "-i", "-r", p.xid(CPT), "-b",
                        "remove,maximized_vert,maximized_horz"], check=True)
        time.sleep(0.3)
        state = managed_state(p, CPT)
        return state is not None and "_NET_WM_STATE_MAXIMIZED" not in state
    k.wait_for("the window made smaller", unmaximise, timeout=45.0)
    p.press(w, "继续下一次计算")
    k.wait_for("maximised again", lambda: maximised(p, CPT))

    # The about box: a fixed dialog border without a control box, as the
    # window manager receives it; 确   定 has the focus; Escape closes it.
    p.keys("F1")
    about = p.window("关于静力触探")
    hints = p.xprop(p.xid("关于静力触探"), "_MOTIF_WM_HINTS")
    if "0x3, 0x4, 0xa" not in hints:
        raise AssertionError("about box hints: " + hints)
    k.wait_for("确   定 focused", lambda: (p.focused(about) or about).name == "确   定")
    p.keys("Escape")
    p.gone("关于静力触探")
    p.press(w, "退出(X)")
    p.gone(CPT)

    p.press(launcher, "进入土壤常规试验成果整理")
    s = p.window(SOIL)
    k.wait_for("the soil window maximised", lambda: maximised(p, SOIL))
    p.press(s, "准备数据库")
    k.wait_for("比重瓶库文件 focused", lambda: (p.focused(s) or s).name == "比重瓶库文件")
    all_shown_inside(s, ["比重瓶库文件", "环刀库文件", "称量盒库文件", "确定", "取消"])
    p.press(s, "确定")
    p.press(s, "打开数据文件")
    choose_file(p, "打开数据文件", os.path.join(work, "SOIL.DAT"))
    p.press(s, "计    算")
    k.wait_for("the check frame's first box focused",
               lambda: (p.focused(s) or s).name == "里程桩号:")
    all_shown_inside(s, ["存入文件", "不存盘", "塑液限含水量 第6行 确认", "天然含水量 第6行 确认",
                         "液塑限图与塑性图"])
    keep_screen("soil-checking.png")
    # The plots stay beside the closed check frame, the plasticity chart
    # with the sample once it is stored.
    p.press(s, "存入文件")
    choose_file(p, "存入汇总文件", os.path.join(work, "SUM.CSV"))
    k.wait_for("the summary", lambda: os.path.exists(os.path.join(work, "SUM.CSV")))
    all_shown_inside(s, ["液塑限图与塑性图"])
    keep_screen("soil-stored.png")
    p.press(s, "计算(下一个)")
    k.wait_for("the check frame's first box focused",
               lambda: (p.focused(s) or s).name == "里程桩号:")
    p.keys("Escape")  # 不存盘
    p.press(s, "退出")
    p.gone(SOIL)


def drawing_area(p, w):
    """The chart's drawing area on the screen: the window's client surface
    (under the menu bar) up to the frames at its right."""
    bar = extents(next(a for a in k.walk(w) if a.getRole() == pyatspi.ROLE_MENU_BAR))
    surface = cpt_chart(p, w)
    box = extents(surface)
    frames = extents(p.find(w, "钻孔描述", None))
    top = max(box.y, bar.y + bar.height)
    # The bus speaks in the program's logical pixels, the screen in device pixels.
    scale = float(os.environ.get("QT_SCALE_FACTOR", "1"))
    return surface, tuple(round(v * scale) for v in (box.x, top, frames.x, box.y + box.height))


def drawn_extent(area):
    """How far right and down the drawing reaches inside the area, in screen
    pixels from the area's corner: the last column and row whose pixels
    differ from the area's background (its most common colour)."""
    from PIL import ImageGrab
    # A few pixels in from each edge: the dotted focus frame is not drawing.
    inset = math.ceil(3 * float(os.environ.get("QT_SCALE_FACTOR", "1")))
    left, top, right, bottom = area
    shot = ImageGrab.grab(xdisplay=os.environ.get("DISPLAY")).convert("RGB")
    img = shot.crop((left + inset, top + inset, right - inset, bottom - inset))
    background = max(img.getcolors(img.width * img.height))[1]
    mask = img.point(lambda _: 0).convert("L")
    mask.putdata([0 if px == background else 255 for px in img.getdata()])
    box = mask.getbbox()
    if box is None:
        raise AssertionError("nothing drawn in the chart's area")
    return box[2] + inset, box[3] + inset


def chart_fills(p, w, what):
    """After 适合窗口 the drawing fills the area in the direction that limits it."""
    _, area = drawing_area(p, w)
    width, height = area[2] - area[0], area[3] - area[1]
    def filled():
        right, down = drawn_extent(area)
        return max(right / width, down / height)
    fill = k.wait_for("the %s fitted to its area" % what, lambda: filled() >= 0.9 and filled())
    print("%s fills %.0f %% of its %dx%d area" % (what, fill * 100, width, height))
    return fill


def chart_flow(p, work, expected):
    """The chart and the curve preview as large as the window allows; the
    zoom and the scrolling from the keyboard."""
    w = open_cpt_data(p, work, wait_maximised=True)
    p.press(w, "开始计算、绘图")
    answer(p, "显示比例输入框", "1")
    # The curve preview beside the layering prompt, fitted like the chart.
    p.dialog("分层情况输入框---按Ps值")
    time.sleep(0.5)
    keep_screen("preview.png")
    chart_fills(p, w, "curve preview")
    p.keys("ctrl+a")
    p.type("3,1.2,4.0,6.0")
    p.keys("Return")
    p.dialog_gone("分层情况输入框---按Ps值")
    time.sleep(0.5)
    keep_screen("chart-fit.png")
    chart_fills(p, w, "results chart")

    # The zoom from the keyboard: the drawing area takes the focus by a click.
    surface, area = drawing_area(p, w)
    fitted = drawn_extent(area)
    subprocess.run(["xdotool", "mousemove", str(area[0] + 5), str(area[3] - 5), "click", "1"],
                   check=True)
    k.wait_for("the drawing area focused", lambda: k.states(surface).contains(
        pyatspi.STATE_FOCUSED))
    p.keys("ctrl+0")
    time.sleep(0.5)
    actual = drawn_extent(area)
    if actual == fitted:
        raise AssertionError("Ctrl+0 left the fitted chart as it was: %r" % (actual,))
    for _ in range(5):  # 305 %: several screens of chart
        p.keys("ctrl+plus")
    time.sleep(0.5)
    bar = p.find(w, "图形垂直滚动条", pyatspi.ROLE_SCROLL_BAR)
    value = bar.queryValue()
    if value.currentValue != 0:
        raise AssertionError("a zoomed chart starts at its top")
    seen = [0]
    for key, on in (("Down", True), ("Page_Down", True), ("Up", False), ("Page_Up", False)):
        p.keys(key)
        k.wait_for(key + " scrolled the chart", lambda on=on: (
            value.currentValue > seen[-1] if on else value.currentValue < seen[-1]))
        seen.append(value.currentValue)
    if seen[-1] != 0:
        raise AssertionError("Page Up did not take the chart back to its top: %r" % seen)
    keep_screen("chart-zoomed.png")
    p.keys("ctrl+minus")
    p.keys("ctrl+9")
    time.sleep(0.5)
    k.wait_for("Ctrl+9 fitted the chart again", lambda: drawn_extent(area) == fitted)
    p.press(w, "退出(X)")
    p.gone(CPT)


def focused_name(p, w):
    f = p.focused(w)
    return f.name if f is not None else None


def wait_focused(p, w, name, why):
    k.wait_for("%s focused (%s)" % (name, why), lambda: focused_name(p, w) == name)


def tab_to(p, w, name, limit=40):
    """Presses Tab until the named control has the focus."""
    for _ in range(limit):
        if focused_name(p, w) == name:
            return
        p.keys("Tab")
        time.sleep(0.15)
    raise AssertionError("Tab never reached %s (stopped at %s)" % (name, focused_name(p, w)))


def hole_shown(p, w, hole):
    k.wait_for("hole " + hole, lambda: p.text(p.find(w, "钻孔编号", pyatspi.ROLE_TEXT)) == hole)


def keys_cpt_flow(p, work, expected):
    """The CPT run from the keyboard alone: Enter on the focused button, the
    menus' Alt keys, the key combinations, and where the focus goes."""
    launcher = p.window("Korvane")
    wait_focused(p, launcher, "进入静力触探综合成果整理", "the launcher's first button")
    p.keys("Return")
    w = p.window(CPT)
    time.sleep(0.5)
    p.keys("alt+f")
    p.keys("i")  # 文件操作 → 程序初始化
    k.wait_for("打开数据文件 enabled", lambda: k.states(p.find(w, "打开数据文件", BUTTON)).contains(
        pyatspi.STATE_ENABLED))
    p.keys("ctrl+o")
    choose_file(p, "输入数据文件", os.path.join(work, "CPT.DAT"))
    hole_shown(p, w, "JT1")
    wait_focused(p, w, "开始计算、绘图", "after a data file is opened")
    p.keys("KP_Enter")
    answer(p, "显示比例输入框", "1")
    answer(p, "分层情况输入框---按Ps值", "3,1.2,4.0,6.0")
    p.keys("ctrl+s")  # 保存结果到文件
    choose_file(p, "输出数据文件", os.path.join(work, "OUT.RLT"))
    answer(p, "Korvane")
    k.wait_for("the result file", lambda: os.path.exists(os.path.join(work, "OUT.RLT")))

    # Return in the go-to box goes to the hole typed.
    p.find(w, "要转到的钻孔编号", pyatspi.ROLE_TEXT).queryComponent().grabFocus()
    wait_focused(p, w, "要转到的钻孔编号", "the go-to box")
    p.type("JT4")
    p.keys("Return")
    hole_shown(p, w, "JT4")
    tab_to(p, w, "开始计算、绘图")
    p.keys("Return")
    answer(p, "显示比例输入框", "1")
    answer(p, "分层情况输入框---按Ps值", "2,1.5,3.7")
    p.keys("ctrl+s")
    choose_file(p, "输出数据文件", os.path.join(work, "OUT.RLT"))
    time.sleep(0.5)
    same_bytes(os.path.join(work, "OUT.RLT"), os.path.join(expected, "cpt_out.rlt"))

    # The result file read back: the focus on the next hole's command.
    p.keys("alt+f")
    p.keys("i")
    p.keys("ctrl+o")
    choose_file(p, "输入数据文件", os.path.join(work, "OUT.RLT"))
    hole_shown(p, w, "JT1")
    wait_focused(p, w, "显示下一个孔", "after a result file is opened")

    # The settlement panel keeps Tab inside while it is shown.
    p.keys("alt+o")
    p.keys("c")  # 其他选项 → 沉降计算
    p.find(w, "继续下一层", BUTTON)
    panel = {"地基应力扩散角", "承载力要求", "基础宽度", "继续下一层", "结束处理"}
    for _ in range(12):
        p.keys("Tab")
        time.sleep(0.15)
        if focused_name(p, w) not in panel:
            raise AssertionError("Tab left the settlement panel for %s" % focused_name(p, w))
    tab_to(p, w, "结束处理")
    p.keys("Return")
    k.wait_for("the settlement panel closed", lambda: not any(
        a.name == "继续下一层" and k.showing(a) for a in k.walk(w)))

    # The preview from its key combination: maximised, the print command on
    # screen, its toolbar reached by Tab.
    p.keys("ctrl+shift+p")
    d = p.dialog("打印预览")
    k.wait_for("the preview maximised", lambda: maximised(p, "打印预览"))
    all_shown_inside(d, ["打印"])
    keep_screen("keys-preview.png")
    reached = set()
    for _ in range(30):
        p.keys("Tab")
        time.sleep(0.1)
        f = p.focused(d)
        if f is not None and f.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON):
            reached.add(f.name)
    if "打印" not in reached:
        raise AssertionError("Tab reaches only %s of the preview's toolbar" % sorted(reached))
    p.keys("Escape")
    p.dialog_gone("打印预览")

    # 使用菜单命令 hides the frames: the focus stays on what is shown.
    p.keys("alt+m")
    k.wait_for("the frames hidden", lambda: not any(
        a.name == "打开数据文件" and k.showing(a) for a in k.walk(w)))
    time.sleep(0.5)
    f = p.focused(w)
    if f is None or not k.showing(f) or extents(f).width == 0 or extents(f).height == 0:
        raise AssertionError("the focus is left on a control not shown: %r" % (
            (f.name, f.getRoleName(), extents(f)) if f is not None else None,))
    p.keys("alt+t")
    p.find(w, "打开数据文件", BUTTON)
    p.keys("alt+q")
    p.keys("x")  # 退出系统 → 退出
    p.gone(CPT)


def keys_soil_flow(p, work, expected):
    """The soil run from the keyboard alone."""
    launcher = p.window("Korvane")
    tab_to(p, launcher, "进入土壤常规试验成果整理")
    p.keys("Return")
    s = p.window(SOIL)
    tab_to(p, s, "准备数据库")
    p.keys("Return")
    wait_focused(p, s, "比重瓶库文件", "the library frame")
    tab_to(p, s, "确定")
    p.keys("KP_Enter")
    k.wait_for("the library frame closed", lambda: not any(
        a.name == "确定" and k.showing(a) for a in k.walk(s)))
    tab_to(p, s, "打开数据文件")
    p.keys("Return")
    choose_file(p, "打开数据文件", os.path.join(work, "SOIL.DAT"))
    tab_to(p, s, "计    算")
    p.keys("Return")
    wait_focused(p, s, "里程桩号:", "the check frame")
    tab_to(p, s, "存入文件")
    p.keys("Return")
    choose_file(p, "存入汇总文件", os.path.join(work, "SUM.CSV"))
    k.wait_for("the summary", lambda: os.path.exists(os.path.join(work, "SUM.CSV")))
    wait_focused(p, s, "计算(下一个)", "after 存入文件")
    p.keys("Return")
    wait_focused(p, s, "里程桩号:", "the next sample's check frame")
    tab_to(p, s, "存入文件")
    p.keys("Return")
    choose_file(p, "存入汇总文件", os.path.join(work, "SUM.CSV"))
    wait_focused(p, s, "计算(下一个)", "after the second 存入文件")
    p.keys("Return")
    wait_focused(p, s, "里程桩号:", "the third sample's check frame")
    tab_to(p, s, "不存盘")
    p.keys("Return")
    wait_focused(p, s, "计算(下一个)", "after 不存盘")
    tab_to(p, s, " 进入下一轮")
    p.keys("Return")
    time.sleep(0.5)
    same_bytes(os.path.join(work, "SUM.CSV"), os.path.join(expected, "soil_sum.csv"))
    same_bytes(os.path.join(work, "SUM.OUT"), os.path.join(expected, "soil_sum.out"), REPORT_DATE)
    # 使用命令按钮 by its Alt key hides the command frame and shows it again.
    p.keys("alt+t")
    k.wait_for("the command frame hidden", lambda: not any(
        a.name == "退出" and a.getRole() == BUTTON and k.showing(a) for a in k.walk(s)))
    p.keys("alt+t")
    tab_to(p, s, "退出")
    p.keys("Return")
    p.gone(SOIL)


SITE = "场地分层统计"


def site_flow(p, work, expected):
    """The site window on the result file open in the CPT window: a code
    typed, a value excluded, the codes saved beside the result file, and
    剖面图 opened from it."""
    rlt = os.path.join(work, "SITE.RLT")
    shutil.copy(os.path.join(expected, "cpt_out.rlt"), rlt)
    w = open_cpt_result(p, rlt)
    menu_item(p, w, "其他选项", "场地分层与统计…")
    s = p.window(SITE)
    k.wait_for("the site window maximised", lambda: maximised(p, SITE))
    # Never coded: the suggestion, JT1's first layer numbered 1.
    code = p.find(s, "场地层编码", pyatspi.ROLE_TEXT)
    k.wait_for("the suggested codes", lambda: p.text(code) == "1")
    if KEEP:
        time.sleep(0.5)
        k.screenshot(os.path.join(KEEP, "site-window.png"))
    # JT1's first layer: the code typed into the editor below the table.
    code.queryComponent().grabFocus()
    k.wait_for("the code box focused", lambda: k.states(code).contains(pyatspi.STATE_FOCUSED))
    p.keys("ctrl+a")
    p.type("1-1")
    p.keys("Return")
    # Its second layer excluded: the layer chosen from the keyboard, then 剔除.
    # A combo box reads as the text it shows (its label names it by
    # relation); its label's key takes the focus to it.
    layers = p.find(s, "第1层（底1.2m）", pyatspi.ROLE_COMBO_BOX)
    p.keys("alt+y")
    k.wait_for("the layer box focused", lambda: k.states(layers).contains(pyatspi.STATE_FOCUSED))
    p.keys("Down")
    k.wait_for("the second layer chosen", lambda: p.text(code) == "2")
    p.press(s, "剔除", pyatspi.ROLE_CHECK_BOX)
    k.wait_for("剔除 checked", lambda: k.states(
        p.find(s, "剔除", pyatspi.ROLE_CHECK_BOX)).contains(pyatspi.STATE_CHECKED))
    p.press(s, "保存编码")
    lyr = os.path.join(work, "SITE.LYR")
    k.wait_for("the codes file", lambda: os.path.exists(lyr))
    time.sleep(0.3)
    same_bytes(lyr, os.path.join(expected, "site.lyr"))
    same_bytes(rlt, os.path.join(expected, "cpt_out.rlt"))
    # 剖面图 from the site window on its result file, the codes saved: no
    # question; Escape closes it.
    p.press(s, "剖面图…")
    title = "剖面图 - SITE.RLT"
    p.window(title)
    k.wait_for("the profile window maximised", lambda: maximised(p, title))
    p.keys("Escape")
    p.gone(title)
    # Saved: Escape closes without a question.
    k.wait_for("the site window active again",
               lambda: k.states(p.window(SITE)).contains(pyatspi.STATE_ACTIVE))
    p.keys("Escape")
    p.gone(SITE)


def profile_flow(p, work, expected):
    """剖面图 from the CPT window's menu on the open result file: the window on
    the screen, its PDF through the real save dialog, Escape closes it."""
    rlt = os.path.join(work, "CPT.RLT")
    shutil.copy(os.path.join(os.environ["KV_EXAMPLES"], "CPT-SAMPLE.RLT"), rlt)
    # The site codes beside it, as the site window keeps them.
    codes = [("JT1", 1, "1.2", "1"), ("JT1", 2, "4", "2"), ("JT1", 3, "6", "3"),
             ("JT2", 1, "1.5", "1"), ("JT2", 2, "3.8", "2"), ("JT2", 3, "6.2", "2-1"),
             ("JT2", 4, "8.3", "3"), ("JT3", 1, "2", "1"), ("JT3", 2, "4.5", "2-1"),
             ("JT3", 3, "7.6", "3"), ("JT3", 4, "10.8", "4"), ("JT3", 5, "14", ""),
             ("JT4", 1, "3.7", "1")]
    with open(os.path.join(work, "CPT.LYR"), "wb") as f:
        for hole, layer, bottom, code in codes:
            f.write(('"%s",%d,%s,"%s",0\r\n' % (hole, layer, bottom, code)).encode("gbk"))
    w = open_cpt_result(p, rlt)
    menu_item(p, w, "其他选项", "剖面图…")
    title = "剖面图 - CPT.RLT"
    pw = p.window(title)
    k.wait_for("the profile window maximised", lambda: maximised(p, title))
    all_shown_inside(pw, ["剖面图"])
    area = extents(p.find(pw, "剖面图", None))
    if area.width < 300 or area.height < 200:
        raise AssertionError("the drawing's area is %dx%d" % (area.width, area.height))
    keep_screen("profile.png")
    pdf = os.path.join(work, "PROFILE.pdf")
    p.keys("ctrl+e")
    choose_file(p, "输出剖面图到PDF", pdf)
    k.wait_for("the profile's PDF", lambda: os.path.exists(pdf))
    text = pdf_text(pdf)
    for t in ("静力触探剖面图", "JT1", "JT2", "JT3", "JT4", "K12+350", "资料整理：王工", "①",
              "②-1", "④"):
        if t not in text:
            raise AssertionError("%s not in the profile's PDF:\n%s" % (t, text))
    p.keys("Escape")
    p.gone(title)
    p.press(w, "退出(X)")
    p.gone(CPT)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("flow")
    ap.add_argument("--exe", required=True)
    ap.add_argument("--examples", required=True)
    ap.add_argument("--expected", required=True)
    ap.add_argument("--keep", default=None)
    a = ap.parse_args()
    global KEEP
    KEEP = a.keep
    work = tempfile.mkdtemp(prefix="korvane_e2e_")
    shutil.copy(os.path.join(a.examples, "CPT-SAMPLE.DAT"), os.path.join(work, "CPT.DAT"))
    shutil.copy(os.path.join(a.examples, "SOIL-SAMPLE.DAT"), os.path.join(work, "SOIL.DAT"))
    p = k.Program(a.exe)
    try:
        {"cpt": cpt_flow, "soil": soil_flow, "screens": screens_flow, "chart": chart_flow,
         "keys_cpt": keys_cpt_flow, "keys_soil": keys_soil_flow,
         "soil_reading": soil_reading_flow, "cpt_reading": cpt_reading_flow,
         "site": site_flow, "profile": profile_flow}[a.flow](
             p, work, a.expected)
    except Exception:
        if a.keep:
            k.screenshot(os.path.join(a.keep, a.flow + "-failure.png"))
            for f in os.listdir(work):
                shutil.copy(os.path.join(work, f), a.keep)
        raise
    finally:
        p.end()
    print("e2e %s: passed" % a.flow)


if __name__ == "__main__":
    main()
