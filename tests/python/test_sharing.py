"""A source shared by threads answers as one thread does; pickled, it answers elsewhere from
exactly the rows it loaded, without the files."""

import collections
import pickle
import shutil
import subprocess
import sys
import threading
import warnings

import pandas
import pytest

import sample_texts
import sotoskop
from conftest import assert_same_answers

UNPICKLE_AND_ANSWER = """
import pickle, sys, warnings
warnings.simplefilter("error")
source, texts = pickle.load(sys.stdin.buffer)
pickle.dump(source.lookup_many(texts), sys.stdout.buffer)
"""


@pytest.mark.parametrize("name", ["directory", "registry"])
def test_four_threads_sharing_a_source_answer_as_one(request, plan, name):
    source = request.getfixturevalue(name)
    texts = sample_texts.texts(200_000, plan[1], seed=4)
    alone = sotoskop.lookup_frame(texts, source)
    results = [None] * 4
    failures = []

    def work(k):
        # Every way of asking, over and over, so that answerers are borrowed and given back
        # while others answer.
        try:
            mine = texts[k::4]
            frames = [sotoskop.lookup_frame(mine[i:i + 10_000], source)
                      for i in range(0, len(mine), 10_000)]
            many = source.lookup_many(mine[:5_000])
            single = [source.lookup(t) for t in mine[:2_000]]
            results[k] = (pandas.concat(frames, ignore_index=True), many, single)
        except Exception as e:  # reported by the main thread
            failures.append(e)

    threads = [threading.Thread(target=work, args=(k,)) for k in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not failures
    for k, (frame, many, single) in enumerate(results):
        want = alone.iloc[k::4].reset_index(drop=True)
        assert_same_answers(texts[k::4], frame, want)
        rows = [a.as_dict() for a in many]
        assert rows == want.iloc[:5_000].to_dict("records")
        assert [a.as_dict() for a in single] == rows[:2_000]


def test_a_pickled_registry_answers_from_the_rows_it_loaded_without_the_files(plan, tmp_path):
    paths, numbers = plan
    copies = [shutil.copy(p, tmp_path) for p in paths]
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", sotoskop.RegistryWarning)
        registry = sotoskop.Registry(copies)
    texts = sample_texts.texts(20_000, numbers, seed=5)
    before = registry.lookup_many(texts)
    # Once loaded, what the files hold now is nothing to it.
    with open(copies[0], "w", encoding="utf-8") as f:
        f.write("916;0000000;9999999;10000000;Другой;Москва\n")
    shutil.rmtree(tmp_path)
    pickled = pickle.dumps((registry, texts))
    # In a process of its own, and with every warning an error: the rows skipped were told
    # when the files were first read, and are not told again.
    done = subprocess.run([sys.executable, "-c", UNPICKLE_AND_ANSWER], input=pickled,
                          capture_output=True, check=False)
    assert done.returncode == 0, done.stderr.decode()
    assert pickle.loads(done.stdout) == before
    again = pickle.loads(pickle.dumps(registry))
    assert again.rows == registry.rows and again.files == registry.files
    assert again.lookup_many(texts) == before


def test_a_pickled_directory_and_answers_come_back_equal(directory):
    again = pickle.loads(pickle.dumps(directory))
    answers = directory.lookup_many(["9160000000", "abc", "Автор"])
    assert again.lookup_many(["9160000000", "abc", "Автор"]) == answers
    assert pickle.loads(pickle.dumps(answers)) == answers



def test_a_frame_holds_one_reference_a_cell_and_gives_them_all_back(registry):
    # More texts than one block answers, so that references are taken block by block.
    texts = ["9160000000", "abc", "+7 977 000 00 00"] * 30_000
    frame = sotoskop.lookup_frame(texts, registry)
    every = [v for column in frame.columns for v in frame[column]]
    objects = {id(v): v for v in every}
    cells = collections.Counter(id(v) for v in every)
    del every
    # Made by the call, and held by nothing but its cells: the texts, the verdicts and the
    # empty text are held elsewhere too.
    given = {id(t) for t in texts}
    made = [key for key, value in objects.items()
            if value not in ("", "Found", "NotFound", "NoNumber") and key not in given]
    control = str(12345678901)
    objects[id(control)] = control
    control = id(control)

    def references():
        return {key: sys.getrefcount(value) for key, value in objects.items()}

    held = references()
    del frame
    let_go = references()
    assert {key: held[key] - let_go[key] for key in cells} == cells
    assert made and all(let_go[key] == let_go[control] for key in made)
