"""Answers on a Dask cluster: a Dask Series of texts in, a Dask DataFrame of answers out.

    import dask.dataframe as dd
    import sotoskop.dask
    texts = dd.read_csv("calls-*.csv", usecols=["caller"], dtype=str)["caller"]
    answers = sotoskop.dask.lookup(texts, registry=["DEF-9xx.csv", "ABC-4xx.csv"])
    answers.groupby("operator").size().compute()

The registry files are read once, where this is called; the source travels to the
workers, pickled with the files' bytes, so no worker needs the files. With a distributed
client, a source is sent to the cluster once and kept there while the source lives, so later
lookups with it start at once.
"""

import weakref

import dask
import dask.dataframe
import pandas

from . import Directory, Registry, lookup_frame

__all__ = ["lookup"]

# Each source's data on each client's cluster, while the source lives.
_sent = weakref.WeakKeyDictionary()


def lookup(texts, registry=None, *, source=None):
    """Answer a Dask Series of texts; return a Dask DataFrame of the answers.

    The answers come from the registry files given (a path or a list of paths), from
    ``source`` (a sotoskop.Directory or sotoskop.Registry made before), or else from the
    built-in directory. Each partition becomes lookup_frame(partition, source): the same
    index, the columns of ``source.columns``. The frame's meta is set, so Dask needs no
    sample run.
    """
    if isinstance(texts, dask.dataframe.DataFrame):
        # Each partition would be answered as its column names, one row a partition.
        raise TypeError('expected a Dask Series of texts, got a Dask DataFrame; pass its '
                        'column of texts, ddf["phone"]')
    if source is None:
        source = Directory() if registry is None else Registry(registry)
    elif registry is not None:
        raise TypeError("give registry or source, not both")
    # Dask's empty stand-in for the texts gives the index's type.
    empty = pandas.Series([], dtype=object, index=texts._meta.index)
    meta = lookup_frame(empty, source)
    return texts.map_partitions(lookup_frame, _held(source), meta=meta)


def _held(source):
    """The source as the tasks take it: one piece of data that each worker fetches once,
    rather than a copy in every partition's task."""
    client = _client()
    if client is None:
        # Not tokenized: that would read all of it for a name.
        return dask.delayed(source, pure=False)
    sent = _sent.setdefault(source, {})
    future = sent.get(client.id)
    if future is None or future.status != "finished":
        future = client.scatter(source, hash=False)
        sent[client.id] = future
    return future


def _client():
    try:
        from distributed import get_client
    except ImportError:
        return None
    try:
        client = get_client()
    except ValueError:
        return None
    return client if client.status == "running" else None
