#!/usr/bin/env python3
"""The paths a clerk takes every day, each driven through the real program on
an X display with a window manager, and checked in the database afterwards.

    paths.py CASE        runs one case; exit 0 passed, 1 failed, 77 skipped
    paths.py --list      names the cases

Needs QUILLMARK_TEST_DISPLAY (an X display with a window manager; without it
every case is skipped), QUILLMARK_APP and QUILLMARK_CLI (the two programs) and
QUILLMARK_E2E_OUT (where each case keeps its data folder, the program's output
and screenshots).
"""
import math
import os
import re
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from clerk import Clerk, Failure, check, poll, stays_false  # noqa: E402

CASES = {}


def case(fn):
    CASES[fn.__name__] = fn
    return fn


# ---------------------------------------------------------------- the note window
#
# The note window opens from the main window's 送货管理 → 送货开单.
# 新增 (F2) puts the focus in the customer-code box; Enter walks the header
# boxes and, past the last, goes to the product code of the first line.

# Header boxes Enter walks through from the customer code to the lines:
# name, contact, telephone, address, carrier, salesman, car number, driver,
# courier bill, contract, remark, discount, received, and past it the lines.
ENTERS_FROM_CUSTOMER_TO_LINES = 14


def open_note_window(c):
    c.menu("x", "u")
    window = c.wait_window(r"^送货开单")
    c.wait_active(window)
    return window


def new_note(c):
    window = open_note_window(c)
    c.key("F2")
    return window


def to_lines(c, enters=ENTERS_FROM_CUSTOMER_TO_LINES):
    c.key(*["Return"] * enters)


# Cells Enter walks from the product code to the quantity: name, spec, colour,
# unit, quantity. The demo's default quantity (1) fills the quantity, so the
# caret does not jump there by itself.
ENTERS_FROM_CODE_TO_QUANTITY = 5


def type_line(c, product, quantity):
    """Product code typed into the code cell and chosen from its drop-down,
    Enter on to the quantity, quantity typed."""
    c.type(product)
    c.key("Return")  # choose the highlighted product
    c.key(*["Return"] * ENTERS_FROM_CODE_TO_QUANTITY)
    c.type(str(quantity))
    c.key("Return")


def save(c, notes_before):
    c.key("F6")
    poll(lambda: len(c.notes()) > notes_before, 10, "the note to be stored")
    return c.notes()[-1]


def check_customer(c, note):
    code, client_code, client_name = note[0], note[1], note[2]
    customer = c.customer(client_code)
    check(customer is not None,
          f"note {code}: customer code {client_code!r} is no customer's code (name {client_name!r})")
    check(client_name == customer[1],
          f"note {code}: customer {client_code} is named {customer[1]!r}, the note says {client_name!r}")
    return client_code


def check_lines(c, note, products):
    """The stored lines are the products in this order, and the note's Total is their sum."""
    code, total = note[0], note[3]
    lines = c.lines(code)
    check([l[0] for l in lines] == [p for p, _ in products],
          f"note {code}: lines {[(l[0], l[2]) for l in lines]}, expected {products}")
    for line, (product, quantity) in zip(lines, products):
        check(line[1] == c.product_name(product), f"note {code}: line {product} is named {line[1]!r}")
        if quantity is not None:
            check(line[2] == quantity, f"note {code}: line {product} has quantity {line[2]}, expected {quantity}")
        check(line[3] and line[3] > 0, f"note {code}: line {product} has price {line[3]}")
        expected = (line[2] or 0) * (line[3] or 0) * (100 if line[5] is None else line[5]) / 100
        check(math.isclose(line[4] or 0, expected, abs_tol=0.005),
              f"note {code}: line {product}: {line[2]} × {line[3]} at {line[5]}% is not its money {line[4]}")
    money = sum(l[4] or 0 for l in lines)
    check(math.isclose(total or 0, money, abs_tol=0.005), f"note {code}: Total {total}, its lines make {money}")
    return lines


@case
def note_customer_from_code_dropdown(c):
    """新增, "KH00" typed into the customer code, the second row of its
    drop-down chosen with Down and Enter, two lines typed, 存盘."""
    before = len(c.notes())
    new_note(c)
    c.type("KH00")
    c.key("Down", "Return")
    c.screenshot("customer-chosen")
    to_lines(c)
    type_line(c, "CP0001", 3)
    c.key("ctrl+a")
    type_line(c, "CP0002", 2)
    note = save(c, before)
    code = check_customer(c, note)
    check(re.fullmatch(r"KH00\d\d", code), f"customer code {code!r}: not a code the drop-down offered")
    check_lines(c, note, [("CP0001", 3), ("CP0002", 2)])


@case
def note_customer_from_name_dropdown(c):
    """新增, Enter to the customer name, its drop-down opened with Alt+Down,
    the third row chosen, one line typed, 存盘."""
    before = len(c.notes())
    new_note(c)
    c.key("Return")
    c.key("alt+Down", "Down", "Down", "Return")
    c.screenshot("customer-chosen")
    to_lines(c, ENTERS_FROM_CUSTOMER_TO_LINES - 1)
    type_line(c, "CP0003", 5)
    note = save(c, before)
    check_customer(c, note)
    check_lines(c, note, [("CP0003", 5)])


@case
def note_customer_from_picker(c):
    """新增, the customer picker "客户检索" opened by a double click on the
    customer code, "KH0003" searched and chosen with Enter, one line, 存盘."""
    before = len(c.notes())
    window = new_note(c)
    x, y = customer_code_box(c, window)
    c.click(x, y, double=True)
    picker = c.wait_window(r"^客户检索")
    c.wait_active(picker)
    c.type("KH0003")
    c.key("Return")
    c.wait_gone(picker)
    c.wait_active(window)
    c.screenshot("customer-chosen")
    to_lines(c)  # the focus is back in the customer code
    type_line(c, "CP0004", 1)
    note = save(c, before)
    code = check_customer(c, note)
    check(code == "KH0003", f"customer {code!r} stored, KH0003 chosen")
    check_lines(c, note, [("CP0004", 1)])


@case
def note_products_from_picker(c):
    """新增, the product picker "产品检索" opened by a double click on the
    empty first line, two products chosen with Enter, the picker closed, 存盘:
    the note holds exactly those two lines."""
    before = len(c.notes())
    window = new_note(c)
    x, y = first_line_code_cell(c, window)
    c.click(x, y, double=True)
    picker = c.wait_window(r"^产品检索")
    c.wait_active(picker)
    for product in ("CP0002", "CP0005"):
        c.key("ctrl+a")
        c.type(product)
        c.key("Return")
    c.screenshot("products-chosen")
    c.key("Escape")
    c.wait_gone(picker)
    c.wait_active(window)
    note = save(c, before)
    check_lines(c, note, [("CP0002", None), ("CP0005", None)])


@case
def note_line_deleted(c):
    """Three lines typed, the middle one deleted with Ctrl+D, 存盘: the
    stored lines and Total are those of the two left."""
    before = len(c.notes())
    new_note(c)
    to_lines(c)
    type_line(c, "CP0001", 2)
    c.key("ctrl+a")
    type_line(c, "CP0002", 3)
    c.key("ctrl+a")
    type_line(c, "CP0003", 4)
    c.key("Up", "ctrl+d")
    c.screenshot("line-deleted")
    note = save(c, before)
    check_lines(c, note, [("CP0001", 2), ("CP0003", 4)])


# Layout of the note window (1600×860 on a 1920×1080 screen): the editor is the
# right part of the window; the customer code box is on the second row of the
# header box, the line grid's first row below the header box. Positions are
# fractions of the window's inside, measured on a screenshot.
CUSTOMER_CODE_BOX = (0.49, 0.117)
FIRST_LINE_CODE_CELL = (0.44, 0.447)


def at(c, window, fraction):
    x, y, w, h = c.geometry(window)
    return x + int(w * fraction[0]), y + int(h * fraction[1])


def customer_code_box(c, window):
    return at(c, window, CUSTOMER_CODE_BOX)


def first_line_code_cell(c, window):
    return at(c, window, FIRST_LINE_CODE_CELL)


# ---------------------------------------------------------------- the close question

@case
def note_close_question(c):
    """Esc on a note being written asks "是否保存当前修改？" in front of the note
    window and centred over it; 取消 keeps writing, 是 saves and closes."""
    before = len(c.notes())
    window = new_note(c)
    to_lines(c)
    type_line(c, "CP0001", 2)
    c.key("Escape")
    question = c.wait_window(r"^系统信息")
    c.wait_active(question)
    c.screenshot("question")
    stack = c.stacking()
    check(question in stack and window in stack and stack.index(question) > stack.index(window),
          "the question is behind the note window")
    qx, qy, qw, qh = c.geometry(question)
    wx, wy, ww, wh = c.geometry(window)
    dx, dy = (qx + qw / 2) - (wx + ww / 2), (qy + qh / 2) - (wy + wh / 2)
    check(abs(dx) <= 40 and abs(dy) <= 40,
          f"the question is {dx:+.0f},{dy:+.0f} px off the note window's centre "
          f"(question {qw}x{qh}+{qx}+{qy}, note window {ww}x{wh}+{wx}+{wy})")

    c.key("Escape")  # 取消
    c.wait_gone(question)
    c.wait_active(window)
    check(len(c.notes()) == before, "取消 stored the note")

    c.key("Escape")
    question = c.wait_window(r"^系统信息")
    c.wait_active(question)
    c.key("alt+y")  # 是(Y)
    c.wait_gone(window)
    check(c.running(), "quillmark ended")
    note = poll(lambda: c.notes()[before:], 5, "the note to be stored")[-1]
    check_lines(c, note, [("CP0001", 2)])


# ---------------------------------------------------------------- Esc in the main window's own windows

def esc_closes(c, menu_key, item_key, title):
    """The window the command opens (whatever its caption) closes on Esc, and
    nothing else happens: no question, the program and its main window stay."""
    before = {w for w, _ in c.windows()}
    c.menu(menu_key, item_key)
    window = poll(lambda: next((w for w, _ in c.windows() if w not in before), None), 15, f"{title} to open")
    c.wait_active(window)
    c.screenshot("opened")
    c.key("Escape")
    c.wait_gone(window)
    asked = lambda: c.find(r"^提示")  # "您确定要退出系统吗？" is captioned 提示
    quiet = stays_false(asked, 1.5)
    if not quiet:
        c.screenshot("question")
    check(quiet, f"Esc in {title} asked a question captioned 提示 (the quit question?)")
    check(c.running(), f"Esc in {title} ended the program")
    check(c.find(r"Quillmark v2017$", exclude="—"), "the main window is gone")


@case
def esc_closes_system_log(c):
    esc_closes(c, "z", "q", "系统日志查询")


@case
def esc_closes_users(c):
    esc_closes(c, "z", "s", "用户管理")


@case
def esc_closes_user_rights(c):
    esc_closes(c, "z", "t", "用户授权")


@case
def esc_closes_system_parameters(c):
    esc_closes(c, "z", "o", "系统参数设置")


# ---------------------------------------------------------------- batch sign-back

@case
def batch_sign_back_by_scanner(c):
    """送货管理 → 批量签回; a scanner types three note numbers, each ending in
    Enter, at 30 characters a second, one of them twice; 确定 (Alt+O) signs
    back the three and says so. No number may be lost or end the window."""
    with c.db() as db:
        codes = [r[0] for r in db.execute(
            "SELECT Code FROM Xsfh WHERE COALESCE(sh, 0) = 0 AND COALESCE(zf, 0) = 0 ORDER BY sid LIMIT 3")]
    check(len(codes) == 3, "the demo has three notes to sign back")
    c.menu("x", "v")
    window = c.wait_window(r"^批量回单录入")
    c.wait_active(window)
    # A scanner ends each number with Return.
    for code in codes + [codes[0]]:
        c.xdotool("type", "--clearmodifiers", "--delay", "33", code)
        c.xdotool("key", "--clearmodifiers", "Return")
    check(stays_false(lambda: c.find(r"^提示"), 1.0), "a scanned number was refused or ended the list")
    c.screenshot("scanned")
    c.key("alt+o")
    done = c.wait_window(r"^提示")
    c.screenshot("done")
    c.key("Return")
    c.wait_gone(window)
    with c.db() as db:
        signed = db.execute(f"SELECT COUNT(*) FROM Xsfh WHERE sh <> 0 AND Code IN ({','.join('?' * 3)})",
                            codes).fetchone()[0]
    check(signed == 3, f"{signed} of the 3 scanned notes are signed back")


# ---------------------------------------------------------------- running

def main(argv):
    if len(argv) == 2 and argv[1] == "--list":
        print("\n".join(CASES))
        return 0
    if len(argv) != 2 or argv[1] not in CASES:
        print(f"usage: {argv[0]} --list | CASE", file=sys.stderr)
        return 2
    if not os.environ.get("QUILLMARK_TEST_DISPLAY"):
        print("skipped: QUILLMARK_TEST_DISPLAY names no X display (scripts/test.sh starts one)")
        return 77
    name = argv[1]
    c = Clerk(name, os.environ["QUILLMARK_APP"], os.environ["QUILLMARK_CLI"], os.environ["QUILLMARK_E2E_OUT"])
    started = time.monotonic()
    try:
        c.start()
        c.log_in()
        CASES[name](c)
    except Failure as e:
        shot = c.screenshot("failure") if c.running() else None
        print(f"FAILED {name}: {e}")
        print(f"  data folder and program output: {c.out}" + (f"\n  screen: {shot}" if shot else ""))
        return 1
    except Exception:
        shot = c.screenshot("error") if c.running() else None
        traceback.print_exc()
        print(f"  data folder and program output: {c.out}" + (f"\n  screen: {shot}" if shot else ""))
        return 1
    finally:
        c.stop()
    print(f"passed {name} in {time.monotonic() - started:.1f}s")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
