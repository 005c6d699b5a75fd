"""Registry files that cannot be used, and rows that cannot be read, are told as the tool
tells them: a RegistryError naming the file and why, a warning for each row."""

import os
import pathlib
import re
import subprocess
import sys
import warnings

import pytest

import sotoskop
from conftest import run_tool

FIXTURES = pathlib.Path(__file__).parent.parent / "registry" / "fixtures"
PROGRAM = "sotoskop-lookup: "


def loaded(paths):
    """The module's warnings' texts for these files, and the text of its RegistryError, if
    any."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        try:
            sotoskop.Registry(paths)
            error = None
        except sotoskop.RegistryError as e:
            error = str(e)
    assert all(w.category is sotoskop.RegistryWarning for w in caught)
    return [str(w.message) for w in caught], error


def told_by_tool(tool, paths):
    """The tool's lines about rows, and its error without its name, for these files."""
    args = [a for p in paths for a in ("--registry", p)]
    status, _, err = run_tool(tool, [*args, "0"])
    lines = err.splitlines()
    rows = [line for line in lines if any(line.startswith(f"{p}:") and
                                          line[len(p) + 1:len(p) + 2].isdigit() for p in paths)]
    errors = [line[len(PROGRAM):] for line in lines
              if line.startswith(PROGRAM) and status == 2 and "rows:" not in line]
    return rows, (errors[0] if errors else None), status


@pytest.fixture
def files(tmp_path):
    """Files of every sort a registry can be given."""
    mixed = tmp_path / "mixed.csv"
    mixed.write_bytes("916;0000000;0000009;10;Оп;Москва\n".encode("utf-8") +
                      "977;0000000;0000009;10;Оп;Казань\n".encode("cp1251") +
                      b"977;1;x;10;Op;R\n")
    return {
        "bad rows": str(FIXTURES / "def-9xx-2026.csv"),
        "old encoding": str(FIXTURES / "def-9xx-2012.csv"),
        "mixed": str(mixed),
        "missing": str(tmp_path / "no-such.csv"),
        "directory": str(tmp_path),
        "binary": str(FIXTURES / "picture.png"),
        "empty": str(FIXTURES / "empty.csv"),
    }


@pytest.mark.parametrize("names", [
    ["bad rows", "old encoding", "mixed"],
    ["missing"],
    ["directory"],
    ["binary", "bad rows"],
    ["bad rows", "empty"],
])
def test_rows_and_files_are_told_as_the_tool_tells_them(tool, files, names):
    paths = [files[n] for n in names]
    rows, error, status = told_by_tool(tool, paths)
    assert (status == 2) == (error is not None)
    got_rows, got_error = loaded(paths)
    assert got_rows == rows
    assert got_error == error
    if error is not None:
        assert error.startswith(next(p for p in paths if error.startswith(p + ": ")))


def test_a_path_may_be_os_pathlike_bytes_or_a_list_of_them():
    path = FIXTURES / "def-9xx-2012.csv"
    for given in [path, str(path), os.fsencode(path), [path], (str(path),)]:
        registry = sotoskop.Registry(given)
        assert registry.rows == 2
        assert registry.files[0]["path"] == str(path)
    with pytest.raises(ValueError):
        sotoskop.Registry([])


def test_from_dir_reads_the_set_in_use_as_the_tool_does(tool, tmp_path):
    # Laid out as --update leaves a folder: two sets, the links naming them.
    for name, fixture in [("set-1", "def-9xx-2012.csv"), ("set-2", "def-9xx-2026.csv")]:
        (tmp_path / name).mkdir()
        (tmp_path / name / "DEF-9xx.csv").write_bytes((FIXTURES / fixture).read_bytes())
    (tmp_path / "previous").symlink_to("set-1")
    (tmp_path / "current").symlink_to("set-2")
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", sotoskop.RegistryWarning)
        registry = sotoskop.Registry.from_dir(tmp_path)
    assert [f["path"] for f in registry.files] == [str(tmp_path / "set-2" / "DEF-9xx.csv")]
    _, out, _ = run_tool(tool, ["--registry-dir", str(tmp_path), "9161234567"])
    assert registry.lookup("9161234567").operator == out.split(b"\t")[2].decode()
    with pytest.raises(sotoskop.RegistryError, match="no set of registry files yet"):
        sotoskop.Registry.from_dir(tmp_path / "set-1")


def test_warnings_as_errors_stop_the_loading():
    with warnings.catch_warnings():
        warnings.simplefilter("error", sotoskop.RegistryWarning)
        with pytest.raises(sotoskop.RegistryWarning, match=r"def-9xx-2026\.csv:5: "):
            sotoskop.Registry(FIXTURES / "def-9xx-2026.csv")


# Hand-made states of a pickled Registry: each must be refused as the constructor refuses its
# paths, in a process of its own, as a state that reached the loader could end the interpreter.
UNPICKLE = """
import copyreg, pickle, sys
import sotoskop

class Made:
    # What pickle checks the reduction's class against.
    __class__ = property(lambda self: sotoskop.Registry)

    def __reduce__(self):
        return copyreg.__newobj__, (sotoskop.Registry,), eval(sys.argv[1])

try:
    pickle.loads(pickle.dumps(Made()))
except ValueError as e:
    print(e)
"""


@pytest.mark.parametrize("state,said", [
    ("(1, ())", "no registry file given"),
    ("(1, [])", "no tuple"),
    ("(2, ((b'a', 0, b''),))", "version"),
    ("(True, ((b'a', 0, b''),))", "version"),
    ("(1,)", "version"),
    ("(1, ((b'a', 0),))", "not \\(path"),
    ("(1, (('a', 0, b''),))", "not \\(path"),
    ("(1, ((b'a', 2**70, b''),))", "out of range"),
])
def test_a_hand_made_pickle_is_refused_with_a_value_error(state, said):
    done = subprocess.run([sys.executable, "-c", UNPICKLE, state], capture_output=True,
                          text=True, check=False)
    assert done.returncode == 0, done.stderr
    assert re.search(said, done.stdout)
