# Display columns of a name as the tests expect them, from Python's own Unicode data (not the
# program's table): a byte that is not UTF-8 one column, a combining or format character
# none, a wide or fullwidth East Asian character two, any other one.
import unicodedata


def text(b):
    """Bytes as characters; a byte that is not UTF-8 stays one (a surrogate escape)."""
    return b.decode("utf-8", "surrogateescape") if isinstance(b, bytes) else b


def columns(b):
    width = 0
    for ch in text(b):
        if 0xDC80 <= ord(ch) <= 0xDCFF:
            width += 1
        elif unicodedata.category(ch) in ("Mn", "Me", "Cf"):
            pass
        elif unicodedata.east_asian_width(ch) in ("W", "F"):
            width += 2
        else:
            width += 1
    return width
