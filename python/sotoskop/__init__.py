"""Russian phone numbers looked up in Python: operator, region, kind and time zone.

The answers are those of ``sotoskop-lookup``, from the same C++ code: from the built-in
directory of 2010, or from the numbering regulator's registry files for every Russian
number today.

    import sotoskop
    registry = sotoskop.Registry(["DEF-9xx.csv", "ABC-4xx.csv"])
    answer = registry.lookup("+7 (916) 123-45-67")
    answer.verdict, answer.number, answer.operator, answer.timezone
    # ('Found', '9161234567', 'ПАО "Мобильные ТелеСистемы"', 'Europe/Moscow')
    answers = registry.lookup_many(texts)            # any iterable of str or bytes
    frame = sotoskop.lookup_frame(texts, registry)   # a pandas Series or any sequence
    answers = registry.lookup_all("Тел.: 8 916 123-45-67; факс: 8 495 123-45-67")

sotoskop.Directory() answers from the built-in directory. A source may be shared by
threads and pickled. For Dask, see sotoskop.dask.
"""

from . import _sotoskop
from ._sotoskop import (
    Answer,
    Directory,
    Registry,
    RegistryError,
    RegistryWarning,
    Source,
)

__all__ = [
    "Answer",
    "Directory",
    "Registry",
    "RegistryError",
    "RegistryWarning",
    "Source",
    "lookup_frame",
]


def lookup_frame(texts, source, all=False):
    """Answer every text; return a pandas DataFrame of the answers.

    ``texts`` is a pandas Series or any sequence of str or bytes; integers (a phone column
    read without dtype=str) as their digits, floats that hold a whole number likewise, and
    missing values (None, NaN, pandas.NA) as empty texts. A DataFrame, dict, set or single
    str is a TypeError: pass the column of texts, df["phone"]. The frame has one row per text, in order,
    with the Series' index (a plain range otherwise), and the columns of the tool's CSV
    (``source.columns``), every value a str, '' where there is none. The texts are
    answered in C++ with the interpreter lock let go, so threads answer side by side.

    With ``all=True`` (a Registry only) the frame has one row for each number of each text,
    in order, and one NoNumber row for a text that holds none; each row keeps its text's
    index label (its place in a plain sequence), repeated for a text of several numbers.
    """
    import pandas

    if all and not isinstance(source, Registry):
        raise TypeError("all=True needs a Registry: the built-in directory reads one number "
                        "a text, as the window does")
    index = None
    if isinstance(texts, pandas.Series):
        index = texts.index
        # The Series' own objects where it holds objects, not a copy with NA replaced.
        texts = texts.to_numpy(dtype=object)
    if all:
        columns, places = source._every_number_columns(texts, pandas.NA)
        index = index.take(places) if index is not None else pandas.Index(places)
    else:
        columns = source._frame_columns(texts, pandas.NA)
    return pandas.DataFrame(
        columns.T, index=index, columns=list(source.columns), dtype=object, copy=False
    )


def _answer(names, values):
    """Remake a pickled Answer."""
    return _sotoskop._answer(names, values)
