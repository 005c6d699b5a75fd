"""Answers on a Dask cluster of worker processes equal the tool's."""

import dask.dataframe
import distributed
import pandas
import pytest

import sample_texts
import sotoskop.dask
from conftest import assert_same_answers, tool_frame

PARTS = 8
PART = 250_000


# The plan's bad row is told once, where the registry is read; test_registry_files holds it.
@pytest.mark.filterwarnings("ignore::sotoskop.RegistryWarning")
def test_two_worker_processes_answer_two_million_texts_as_the_tool(tool, plan):
    paths, numbers = plan
    # Each worker makes its partitions' texts itself, from their seeds, as it would read
    # them from storage of its own.
    texts = dask.dataframe.from_map(sample_texts.partition, range(PARTS), size=PART,
                                    numbers=numbers, seed=2000)
    with distributed.LocalCluster(n_workers=2, processes=True, threads_per_worker=1,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        answers = sotoskop.dask.lookup(texts, registry=paths)
        assert list(answers.columns) == [
            "verdict", "number", "operator", "region", "territory", "tax_number", "kind",
            "timezone", "operator_name"]
        # The texts come back too, for the tool; they are made once for both.
        whole, got = client.gather(client.compute([texts, answers]))
        assert len(client.scheduler_info()["workers"]) == 2

        # A source of our own goes to the cluster once, however many lookups use it.
        def sources():
            return {key for keys in client.has_what().values() for key in keys
                    if key.startswith("Registry-")}
        before = sources()
        source = sotoskop.Registry(paths)
        first = sotoskop.dask.lookup(texts.partitions[:1], source=source).compute()
        second = sotoskop.dask.lookup(texts.partitions[:1], source=source).compute()
        assert second.equals(first) and first.equals(got.iloc[:PART])
        assert len(sources() - before) == 1
    assert cluster.status.name == "closed"
    assert len(whole) == PARTS * PART
    assert got.index.equals(pandas.RangeIndex(PARTS * PART))
    want = tool_frame(tool, list(whole), paths)
    assert_same_answers(list(whole), got.reset_index(drop=True), want)


def test_a_dask_dataframe_is_refused_naming_its_column_to_pass():
    frame = dask.dataframe.from_pandas(
        pandas.DataFrame({"caller": ["9160000000"] * 12}), npartitions=3)
    with pytest.raises(TypeError, match=r'ddf\["phone"\]'):
        sotoskop.dask.lookup(frame[["caller"]])
    assert len(sotoskop.dask.lookup(frame["caller"]).compute()) == 12
