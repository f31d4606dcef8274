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


def menu_item(p, w, menu, item, opens_dialog=False):
    """Opens a menu of the menu bar the way a screen reader user does: the
    menu's action, then the item's. An item that opens a modal dialog does not
    answer the bus until the dialog closes, so it is pressed from a thread."""
    bar = next(a for a in k.walk(w) if a.getRole() == pyatspi.ROLE_MENU_BAR)
    m = p.find(bar, menu, None)
    m.queryAction().doAction(0)
    it = k.wait_for("menu item " + item, lambda: next(
        (a for win in p.windows() for a in k.walk(win)
         if a.name == item and a.getRole() == pyatspi.ROLE_MENU_ITEM and k.showing(a)), None))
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


def soil_flow(p, work, expected):
    launcher = p.window("Korvane")
    p.press(launcher, "进入土壤常规试验成果整理")
    w = p.window(SOIL)
    p.press(w, "准备数据库")
    p.press(w, "确定")
    p.press(w, "打开数据文件")
    choose_file(p, "打开数据文件", os.path.join(work, "SOIL.DAT"))
    p.press(w, "计    算")
    p.find(w, "存入文件", BUTTON)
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


def extents(acc):
    return acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def inside(inner, outer):
    return (inner.x >= outer.x and inner.y >= outer.y and
            inner.x + inner.width <= outer.x + outer.width and
            inner.y + inner.height <= outer.y + outer.height)


def maximised(p, title):
    state = p.xprop(p.xid(title), "_NET_WM_STATE")
    return "_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state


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
    xid = p.xid(CPT)

    def unmaximise():
        # Asked again until the window manager has taken it: a request sent
        # while it still settles the first maximising may be lost.
        subprocess.run(["wmctrl", "-i", "-r", xid, "-b", "remove,maximized_vert,maximized_horz"],
                       check=True)
        time.sleep(0.3)
        return not maximised(p, CPT)
    # A loaded machine can take the window manager a while to let go.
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
    (the filler under the menu bar) up to the frames at its right."""
    bar = extents(next(a for a in k.walk(w) if a.getRole() == pyatspi.ROLE_MENU_BAR))
    surface = max((a for a in k.walk(w) if a.getRole() == pyatspi.ROLE_FILLER and k.showing(a)),
                  key=lambda a: extents(a).width * extents(a).height)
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
        {"cpt": cpt_flow, "soil": soil_flow, "screens": screens_flow,
         "chart": chart_flow}[a.flow](p, work, a.expected)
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
