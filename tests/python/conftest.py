"""What the module's tests share: the lookup tool, whose answers the module's must equal, and
registry files to answer from."""

import io
import os
import subprocess
import warnings

import pandas
import pytest

import sample_texts
import sotoskop


def pytest_addoption(parser):
    parser.addoption("--lookup", default=os.environ.get("SOTOSKOP_LOOKUP"),
                     help="the sotoskop-lookup program")


@pytest.fixture(scope="session")
def tool(request):
    path = request.config.getoption("--lookup")
    if not path:
        pytest.fail("give the sotoskop-lookup program with --lookup or SOTOSKOP_LOOKUP")
    return path


def as_bytes(text):
    """A text as the module answers it: bytes as they are, str as UTF-8 with its surrogates
    as surrogateescape, else surrogatepass, writes them."""
    if isinstance(text, bytes):
        return text
    try:
        return text.encode("utf-8", "surrogateescape")
    except UnicodeEncodeError:
        return text.encode("utf-8", "surrogatepass")


def run_tool(tool, args, texts=()):
    """The tool's exit status, standard output and standard error for these texts, one a
    line."""
    done = subprocess.run([tool, *args], input=b"".join(as_bytes(t) + b"\n" for t in texts),
                          capture_output=True, check=False)
    return done.returncode, done.stdout, done.stderr.decode("utf-8", "surrogateescape")


def tool_frame(tool, texts, registry=(), more=()):
    """The tool's answers to the texts, from its CSV read back, every value a str."""
    args = ["--format", "csv", *more] + [a for path in registry for a in ("--registry", path)]
    status, out, err = run_tool(tool, args, texts)
    assert status == 0, err
    return pandas.read_csv(io.BytesIO(out), dtype=str, keep_default_na=False)


def assert_same_answers(texts, got, want):
    """Equal frames, or the first texts whose answers differ, both ways."""
    assert list(got.columns) == list(want.columns)
    assert len(got) == len(want) == len(texts)
    differ = (got.to_numpy() != want.to_numpy()).any(axis=1)
    if differ.any():
        rows = differ.nonzero()[0][:5]
        lines = [f"{texts[i]!r}:\n  module {list(got.iloc[i])}\n  tool   {list(want.iloc[i])}"
                 for i in rows]
        pytest.fail(f"{differ.sum()} answers differ from the tool's, first:\n" + "\n".join(lines))


@pytest.fixture(scope="session")
def plan(tmp_path_factory):
    """Registry files of every kind of code, and numbers in and beside their blocks."""
    return sample_texts.write_registry(tmp_path_factory.mktemp("plan"))


@pytest.fixture(scope="session")
def registry(plan):
    paths, _ = plan
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", sotoskop.RegistryWarning)
        return sotoskop.Registry(paths)


@pytest.fixture(scope="session")
def directory():
    return sotoskop.Directory()
