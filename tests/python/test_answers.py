"""The module answers as the lookup tool does, in both modes, whichever way it is asked."""

import io
import math
import os
import pathlib
import pickle
import pydoc
import re
import subprocess
import sys

import numpy
import pandas
import pytest

import sample_texts
import sotoskop
from conftest import assert_same_answers, tool_frame

# Texts whose reading has a rule of its own, or where Python's side could go wrong.
TABLE = [
    "9160000000", "+7 953 840-00-00", "9001234567", "abc", "", " ", "Автор", "viron",
    "+7 (495) 123-45-67", "8 (495) 123-45-67", "84951234567", "74951234567",
    "+7 (3012) 21-10-00", "+7–916–123–45–67", "8.916.123.45.67", "8 800 555-35-35",
    "88005553535", "кв. 19 8-916-123-45-67", "позвонить 9 9161234567",
    "р/с 40817810099910004312", "91111111119161234567", "ИНН7707049388", "тел9161234567",
    "9161234567abc", "+7\u00a0916\u00a0123\u00a045\u00a067", "+7\t916\t123\t45\t67",
    "9161234567 и 9530000000", "+8 916 123 45 67", "9" * 10_000,
    # Bytes as they came, UTF-8 or not.
    b"9160000000", b"\xff\xfe 9161234567", b"\xe9\xe0\xeb 9530000000", b"\x00 9161234567",
    # Lone surrogates: undecodable bytes as os gives them, and ones that stand for nothing.
    "\udce9 9160000000", "\ud800 9161234567", "9161234567\udfff",
]


@pytest.fixture(params=["directory", "registry"])
def mode(request, plan, directory, registry):
    """A source and the tool's arguments for the same answers."""
    if request.param == "directory":
        return directory, []
    return registry, plan[0]


def test_a_table_of_texts_is_answered_as_the_tool_answers_it(tool, mode):
    source, files = mode
    want = tool_frame(tool, TABLE, files)
    assert_same_answers(TABLE, sotoskop.lookup_frame(TABLE, source), want)
    as_dicts = pandas.DataFrame([a.as_dict() for a in source.lookup_many(TABLE)])
    assert_same_answers(TABLE, as_dicts, want)
    one_by_one = pandas.DataFrame([source.lookup(t).as_dict() for t in TABLE])
    assert_same_answers(TABLE, one_by_one, want)


def test_random_texts_are_answered_as_the_tool_answers_them(tool, mode, plan):
    source, files = mode
    texts = sample_texts.texts(100_000, plan[1], seed=1)
    # Half of them as bytes.
    texts = [t.encode() if i % 2 else t for i, t in enumerate(texts)]
    want = tool_frame(tool, texts, files)
    assert_same_answers(texts, sotoskop.lookup_frame(texts, source), want)
    answers = source.lookup_many(iter(texts))
    assert_same_answers(texts, pandas.DataFrame([a.as_dict() for a in answers]), want)


def test_a_frame_keeps_the_series_index_and_answers_missing_values_as_empty_texts(registry):
    texts = pandas.Series(["+7 977 000 00 00", None, math.nan, pandas.NA, b"x", "9161234567"],
                          index=list("abcdef"))
    frame = sotoskop.lookup_frame(texts, registry)
    assert list(frame.index) == list("abcdef")
    assert list(frame.columns) == list(registry.columns)
    assert list(frame.verdict[1:5]) == ["NoNumber"] * 4
    assert frame.loc["f"].to_dict() == registry.lookup("9161234567").as_dict()
    strings = pandas.Series(["9161234567", None], dtype="string")
    assert list(sotoskop.lookup_frame(strings, registry).verdict) == [
        registry.lookup("9161234567").verdict, "NoNumber"]
    assert list(sotoskop.lookup_frame(["9161234567", pandas.NA], registry).verdict) == [
        registry.lookup("9161234567").verdict, "NoNumber"]


def test_an_empty_input_gives_an_empty_frame_with_the_columns(directory):
    frame = sotoskop.lookup_frame(pandas.Series([], dtype=object), directory)
    assert frame.empty
    assert list(frame.columns) == list(directory.columns)
    assert directory.lookup_many([]) == []


@pytest.mark.parametrize("call", ["lookup", "lookup_many", "frame"])
@pytest.mark.parametrize("bad", [True, numpy.bool_(False), 9.5, math.inf, 2.0**60, numpy.float32(1),
                                 ["9161234567"], object()])
def test_a_text_of_another_type_is_a_type_error_naming_its_place(directory, call, bad):
    with pytest.raises(TypeError, match="text [01] is .*(str or bytes|whole number)"):
        if call == "lookup":
            directory.lookup(bad)
        elif call == "lookup_many":
            directory.lookup_many(("9160000000", bad))
        else:
            sotoskop.lookup_frame(pandas.Series(["9160000000", bad], dtype=object), directory)


# Numbers as a spreadsheet's column holds them, and the text each is read as.
NUMBERS = [
    (79161234567, "79161234567"),
    (numpy.int64(9161234567), "9161234567"),
    (numpy.uint64(89161234567), "89161234567"),
    (numpy.int32(-7), "-7"),
    (10**30 + 9161234567, str(10**30 + 9161234567)),
    (9161234567.0, "9161234567"),
    (numpy.float64(79530000000.0), "79530000000"),
    (-0.0, "0"),
    (math.nan, ""),
]


def test_numbers_are_read_as_their_digits(registry):
    given, written = zip(*NUMBERS)
    want = registry.lookup_many(written)
    assert registry.lookup_many(given) == want
    assert [registry.lookup(g) for g in given] == want
    frame = sotoskop.lookup_frame(pandas.Series(given, dtype=object), registry)
    assert frame.equals(sotoskop.lookup_frame(written, registry))


def test_a_phone_column_as_read_csv_reads_it_is_answered_as_its_texts(registry):
    csv = "phone,note\n79161234567,a\n89530000000,b\n,c\n4951234567,d\n"
    as_texts = pandas.read_csv(io.StringIO(csv), dtype=str)["phone"]
    floats = pandas.read_csv(io.StringIO(csv))["phone"]  # a blank makes it float64
    integers = pandas.read_csv(io.StringIO(csv)).dropna()["phone"].astype("int64")
    assert floats.dtype == "float64" and integers.dtype == "int64"
    want = sotoskop.lookup_frame(as_texts, registry)
    assert list(want.number) == ["9161234567", "9530000000", "", "4951234567"]
    assert sotoskop.lookup_frame(floats, registry).equals(want)
    assert sotoskop.lookup_frame(integers, registry).equals(want.drop(2))
    assert sotoskop.lookup_frame(integers.to_numpy(), registry).equals(
        want.drop(2).reset_index(drop=True))
    nullable = pandas.read_csv(io.StringIO(csv), dtype={"phone": "Int64"})["phone"]
    assert sotoskop.lookup_frame(nullable, registry).equals(want)


# What iterates but holds no texts, and what to pass instead.
NOT_TEXTS = [
    ("9160000000", "lookup\\(\\) answers one text"),
    (b"9160000000", "lookup\\(\\) answers one text"),
    (pandas.DataFrame({"phone": ["9160000000", "x", "y"]}), 'df\\["phone"\\]'),
    ({"a": "9160000000"}, "values"),
    ({"9160000000"}, "set.*list"),
    (frozenset({"9160000000"}), "set.*list"),
]


@pytest.mark.parametrize("texts,instead", NOT_TEXTS, ids=lambda x: type(x).__name__)
def test_what_holds_no_texts_is_a_type_error_naming_what_to_pass(directory, texts, instead):
    with pytest.raises(TypeError, match=instead):
        directory.lookup_many(texts)
    with pytest.raises(TypeError, match=instead):
        sotoskop.lookup_frame(texts, directory)


def test_an_answer_is_immutable_and_named_as_json_lines_name_its_fields(registry):
    answer = registry.lookup("+7 977 000 00 00")
    assert list(answer.as_dict()) == list(registry.columns) == [
        "verdict", "number", "operator", "region", "territory", "tax_number", "kind",
        "timezone", "operator_name"]
    assert answer.number == "9770000000" and answer.kind == "mobile"
    with pytest.raises(AttributeError):
        answer.verdict = "Found"
    with pytest.raises(AttributeError):
        answer.date  # a column of the directory only
    assert answer == registry.lookup("9770000000")
    assert answer != registry.lookup("abc")
    assert {answer, registry.lookup("9770000000")} == {answer}
    assert "timezone" in dir(answer)
    assert repr(answer).startswith("Answer(verdict=")
    with pytest.raises(TypeError):
        sotoskop.Answer()
    # The methods of the type, given another object, refuse it.
    with pytest.raises(TypeError):
        sotoskop.Answer.as_dict("9770000000")
    assert answer.__eq__("9770000000") is NotImplemented


@pytest.mark.parametrize("number", ["", "0000000000", "9" * 14, "9" * 15, "12345678901234567890",
                                    "91б", "\udce9", "\ud800", "9\x00"])
def test_a_remade_answer_keeps_its_number_as_it_was(registry, number):
    answer = registry.lookup("9770000000")
    values = dict(answer.as_dict(), number=number)
    again = sotoskop._answer(tuple(values), tuple(values.values()))
    assert again.number == number and again.as_dict() == values
    assert again == pickle.loads(pickle.dumps(again))


def test_answers_from_thousands_of_rows_keep_each_its_own(tmp_path):
    rows = 5000
    path = tmp_path / "DEF-9xx.csv"
    path.write_text("АВС/ DEF;От;До;Емкость;Оператор;Регион\n" + "".join(
        f"916;{n:07d};{n:07d};1;Оператор {n};Регион {n % 7}\n" for n in range(rows)),
        encoding="utf-8")
    registry = sotoskop.Registry(str(path))
    texts = [f"916{n:07d}" for n in reversed(range(rows))] + ["abc"]
    answers = registry.lookup_many(texts)
    want = [(f"916{n:07d}", f"Оператор {n}", f"Регион {n % 7}") for n in reversed(range(rows))]
    assert [(a.number, a.operator, a.region) for a in answers[:-1]] == want
    assert answers[-1].verdict == "NoNumber" and answers[-1].operator == ""
    assert pickle.loads(pickle.dumps(answers)) == answers


def test_every_number_of_each_text_is_answered_as_the_tool_answers_with_all(tool, registry,
                                                                            plan):
    texts = TABLE + ["Тел.: 8 916 123-45-67; факс: +7 495 123-45-67",
                     "8 916 000 00 00 8 953 840 00 00 8 800 555 35 35"]
    texts += sample_texts.texts(20_000, plan[1], seed=5)
    want = tool_frame(tool, texts, plan[0], ["--all"])
    lines = want.pop("line").astype(int).to_numpy() - 1
    index = pandas.Index([f"t{i}" for i in range(len(texts))])
    got = sotoskop.lookup_frame(pandas.Series(texts, index=index), registry, all=True)
    assert list(got.index) == list(index[lines])
    answered = [texts[i] for i in lines]
    assert_same_answers(answered, got.reset_index(drop=True), want)
    one_by_one = [a.as_dict() for t in texts for a in registry.lookup_all(t)]
    assert_same_answers(answered, pandas.DataFrame(one_by_one), want)
    assert len(registry.lookup_all("Тел.: 8 916 123-45-67; факс: +7 495 123-45-67")) == 2


def test_all_numbers_are_a_registry_s_alone(directory):
    with pytest.raises(TypeError, match="Registry"):
        sotoskop.lookup_frame(["9160000000"], directory, all=True)
    assert not hasattr(directory, "lookup_all")


MYPY_CONFIG = """[mypy]
strict = True
[mypy-pandas.*,dask.*,distributed.*]
ignore_missing_imports = True
"""


def test_the_stubs_type_a_program_and_catch_a_wrong_call(tmp_path):
    config = tmp_path / "mypy.ini"
    config.write_text(MYPY_CONFIG)
    wrong = tmp_path / "wrong.py"
    wrong.write_text("import sotoskop\n"
                     "n: int = sotoskop.Directory().lookup('9160000000').number\n"
                     "sotoskop.Registry(['DEF-9xx.csv']).lookup_many('9160000000', 1)\n")
    usage = pathlib.Path(__file__).parent / "typed_usage.py"
    package = pathlib.Path(sotoskop.__file__).parent.parent

    # One run for both, as each run reads the standard library's stubs.
    done = subprocess.run(
        [sys.executable, "-m", "mypy", "--config-file", str(config), "--no-incremental",
         "--cache-dir", str(tmp_path / "cache"), str(usage), str(wrong)],
        capture_output=True, text=True, check=False, env={**os.environ, "MYPYPATH": str(package)})
    errors = [line for line in done.stdout.splitlines() if ": error: " in line]
    assert len(errors) == 2, done.stdout
    assert errors[0].startswith(f"{wrong}:2: error: Incompatible types"), done.stdout
    assert errors[1].startswith(f"{wrong}:3: error: Too many arguments"), done.stdout


def test_help_names_every_field_of_an_answer(registry, directory):
    shown = pydoc.render_doc(sotoskop.Answer, renderer=pydoc.plaintext)
    for name in set(registry.columns) | set(directory.columns):
        assert re.search(rf"^ \|  {name}\n \|      \S", shown, re.M), name
    assert not hasattr(registry.lookup("9160000000"), "logo")
    assert directory.lookup("9160000000").operator_name == directory.lookup("9160000000").operator
