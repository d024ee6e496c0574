"""The pendant's look as Qt style sheets, shared by every generated form.

Colours: #2E5599 frame blue, #3672DF/#3672D9 button blue, #78C3FF pressed, #D6D6D6 disabled and
message-box grey, #FFC107 running, #203864/#4472C4 tabs, #CCE1F1 I/O panels. Font family
"esamanru", bold almost everywhere. Image paths are relative to the program's working folder.
"""

IMG = "../image"

BASE = """
QWidget { font-family: "esamanru"; font-weight: bold; font-size: 12pt; color: #1A1A1A; }
QLabel { background: transparent; }
QLabel[role="title"] { font-size: 16pt; color: #2E5599; }
QLabel[role="caption"] { font-size: 12pt; color: #404040; }
QLabel[role="hint"] { font-size: 11pt; color: #505050; font-weight: normal; }
QLabel[role="value"] { background: #FFFFFF; border: 2px solid #000000; border-radius: 10px;
    font-size: 13pt; padding: 0 6px; }
QLabel[role="big"] { font-size: 20pt; color: #2E5599; }
QFrame[panel="true"] { background: rgba(255, 255, 255, 235); border: 2px solid #2E5599;
    border-radius: 10px; }
QFrame[panel="io"] { background: #CCE1F1; border: 2px solid #2E5599; border-radius: 10px; }
QPushButton { background: #3672DF; color: #FFFFFF; border: 3px solid #2E5599; border-radius: 8px;
    font-size: 14pt; padding: 2px 6px; }
QPushButton:pressed { background: #78C3FF; border-color: #5B86A8; }
QPushButton:checked { background: #FFC107; color: #000000; border-color: #2E5599; }
QPushButton:disabled { background: #D6D6D6; border-color: #B3B3B3; color: #8C8C8C; }
QLineEdit { background: #FFFFFF; border: 2px solid #2E5599; border-radius: 6px; padding: 0 8px;
    font-size: 14pt; }
QLineEdit:disabled { background: #F0F0F0; color: #A6A6A6; border-color: #B3B3B3; }
QLineEdit[display="true"], QLineEdit[display="true"]:disabled { background: transparent;
    border: none; padding: 0; }
QLineEdit[display="true"]:disabled { color: #A6A6A6; }
QPlainTextEdit, QTextEdit { background: #FFFFFF; border: 2px solid #2E5599; border-radius: 6px;
    font-size: 13pt; font-weight: normal; }
QRadioButton { font-size: 14pt; spacing: 8px; background: transparent; }
QRadioButton:disabled { color: #A6A6A6; }
QRadioButton::indicator { width: 30px; height: 30px; }
QRadioButton::indicator:unchecked { image: url(IMG/QRadioButton/QRadiobutton_unchecked.png); }
QRadioButton::indicator:unchecked:hover { image: url(IMG/QRadioButton/QRadiobutton_unchecked_hover.png); }
QRadioButton::indicator:unchecked:pressed { image: url(IMG/QRadioButton/QRadiobutton_unchecked_pressed.png); }
QRadioButton::indicator:checked { image: url(IMG/QRadioButton/QRadiobutton_checked.png); }
QRadioButton::indicator:checked:hover { image: url(IMG/QRadioButton/QRadiobutton_checked_hover.png); }
QRadioButton::indicator:checked:pressed { image: url(IMG/QRadioButton/QRadiobutton_checked_pressed.png); }
QCheckBox { font-size: 10pt; spacing: 6px; background: transparent; }
QCheckBox::indicator { width: 25px; height: 25px; }
QCheckBox::indicator:unchecked { image: url(IMG/Button_general/button_checkBox_off.png); }
QCheckBox::indicator:checked { image: url(IMG/Button_general/button_checkBox_on.png); }
QTableWidget, QTreeWidget { background: #FFFFFF; alternate-background-color: #EEF3FB;
    border: 2px solid #2E5599; gridline-color: #C8C8C8; selection-background-color: #3672D9;
    selection-color: #FFFFFF; font-size: 12pt; }
QHeaderView::section { background: #2E5599; color: #FFFFFF; font-size: 12pt; border: none;
    border-right: 1px solid #203864; padding: 4px 6px; }
QScrollBar:vertical { width: 30px; background: #E6E6E6; margin: 0; }
QScrollBar:horizontal { height: 30px; background: #E6E6E6; margin: 0; }
QScrollBar::handle { background: #7F9CCB; border-radius: 6px; min-height: 40px; min-width: 40px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QTabWidget::pane { border: 2px solid #2E5599; background: rgba(255, 255, 255, 235); top: -2px; }
QTabBar::tab { background: #203864; color: #FFFFFF; font-size: 14pt; border: 2px solid #000000;
    padding: 4px 10px; }
QTabBar::tab:selected { background: #4472C4; }
QComboBox { background: #FFFFFF; border: 2px solid #2E5599; border-radius: 6px; font-size: 14pt;
    min-height: 44px; min-width: 72px; padding-left: 8px; }
QComboBox::drop-down { width: 40px; border: none; }
QComboBox QAbstractItemView { font-size: 14pt; background: #FFFFFF; }
QPushButton[io="lamp"], QPushButton[io="lamp"]:disabled, QPushButton[io="lamp"]:pressed {
    background: transparent; border: none; image: url(IMG/IO/IO_Off.png); }
QPushButton[io="lamp"]:checked, QPushButton[io="lamp"]:checked:disabled {
    background: transparent; border: none; image: url(IMG/IO/IO_On.png); }
QPushButton[io="toggle"], QPushButton[io="toggle"]:pressed { background: transparent; border: none;
    image: url(IMG/IO/IO_Toggle_Off.png); }
QPushButton[io="toggle"]:checked { background: transparent; border: none;
    image: url(IMG/IO/IO_Toggle_On.png); }
QCheckBox[io="tch"] { font-size: 11pt; spacing: 6px; }
QCheckBox[io="tch"]::indicator { width: 56px; height: 30px; }
QCheckBox[io="tch"]::indicator:unchecked { image: url(IMG/IO/IO_tch_Off.png); }
QCheckBox[io="tch"]::indicator:checked { image: url(IMG/IO/IO_tch_On.png); }
QPushButton[arrow="up"], QPushButton[arrow="down"] { background: transparent; border: none; }
QPushButton[arrow="up"] { image: url(IMG/Button_general/button_teaching_out_up.png); }
QPushButton[arrow="down"] { image: url(IMG/Button_general/button_teaching_out_down.png); }
QPushButton[arrow="up"]:pressed, QPushButton[arrow="down"]:pressed { background: #78C3FF;
    border-radius: 8px; }
QPushButton[overlay="true"], QLabel[overlay="true"] { background: #FFFFFF; color: #000000;
    font-size: 20pt; border: 2px solid #2E5599; border-radius: 10px; }
""".replace("IMG", IMG)

# Dialogs: a clear frame because they have no title bar.
DIALOG = """
QDialog { background: #E9EEF6; border: 3px solid #2E5599; }
"""

PAGE_BACKGROUND = "border-image: url(%s/Main/TP_GUI_BG.png);" % IMG


def page_background(*names):
    """Style rule giving the named widgets the pendant's page background image."""
    return ", ".join("QWidget#%s" % n for n in names) + " { %s }\n" % PAGE_BACKGROUND
