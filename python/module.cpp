// pronix._pronix, the extension behind the Python package pronix: the word
// generator's functions with Python's types and errors. The words
// themselves are made by the C++ library; this file only converts.
#include <Python.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "pronix/pronix.hpp"

namespace py = pybind11;

namespace pronix::python {

// A count or a seed as Python code gives it: an int, or an object that
// stands for one (__index__), but not a bool, which as a count is a
// slip. Kept as a Python int, so that a range error can show it.
struct Int {
  py::int_ value;
};

}  // namespace pronix::python

namespace pybind11::detail {

template <>
struct type_caster<pronix::python::Int> {
  PYBIND11_TYPE_CASTER(pronix::python::Int, const_name("int"));

  bool load(handle src, bool /*convert*/) {
    if (!src || PyBool_Check(src.ptr()) || !PyIndex_Check(src.ptr())) {
      return false;
    }
    PyObject* index = PyNumber_Index(src.ptr());
    if (index == nullptr) {
      PyErr_Clear();
      return false;
    }
    value.value = reinterpret_steal<int_>(index);
    return true;
  }

  static handle cast(const pronix::python::Int& src, return_value_policy,
                     handle) {
    return src.value.inc_ref();
  }
};

}  // namespace pybind11::detail

namespace pronix::python {
namespace {

[[noreturn]] void Raise(PyObject* type, const std::string& message) {
  PyErr_SetString(type, message.c_str());
  throw py::error_already_set();
}

std::string Repr(const Int& i) { return py::repr(i.value).cast<std::string>(); }

// The value of i, refused with ValueError below 0; nullopt above max.
std::optional<std::uint64_t> NonNegative(const Int& i, const char* name,
                                         std::uint64_t max) {
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(i.value.ptr(), &overflow);
  if (overflow < 0 || (overflow == 0 && v < 0)) {
    throw py::value_error(std::string(name) + " must be 0 or more, not " +
                          Repr(i));
  }
  unsigned long long u = static_cast<unsigned long long>(v);
  if (overflow > 0) {
    u = PyLong_AsUnsignedLongLong(i.value.ptr());
    if (PyErr_Occurred()) {  // 2**64 or more
      PyErr_Clear();
      return std::nullopt;
    }
  }
  if (u > max) return std::nullopt;
  return static_cast<std::uint64_t>(u);
}

using Letters = decltype(Shape::letters);
using Digits = decltype(Shape::digits);
constexpr auto kMaxLetters =
    static_cast<std::uint64_t>(std::numeric_limits<Letters>::max());
constexpr auto kMaxDigits =
    static_cast<std::uint64_t>(std::numeric_limits<Digits>::max());

// The shape asked for. Letters past what a word can have give the longest
// letter part, as in C++; digits past what a shape holds are refused with
// too_long, the error that suits the caller.
Shape ShapeOf(const Int& letters, const Int& digits, PyObject* too_long,
              const std::string& too_long_message) {
  const std::optional<std::uint64_t> l =
      NonNegative(letters, "letters", kMaxLetters);
  const std::optional<std::uint64_t> d =
      NonNegative(digits, "digits", kMaxDigits);
  if (!d) Raise(too_long, "digits=" + Repr(digits) + too_long_message);
  return Shape{static_cast<Letters>(l.value_or(kMaxLetters)),
               static_cast<Digits>(*d)};
}

// The shape of a word to be made: a word with more digits than a shape
// holds does not fit in memory either.
Shape WordShape(const Int& letters, const Int& digits) {
  return ShapeOf(letters, digits, PyExc_MemoryError,
                 ": a word that long does not fit in memory");
}

// The shape of a count of words, which makes none.
Shape CountedShape(const Int& letters, const Int& digits) {
  return ShapeOf(letters, digits, PyExc_OverflowError,
                 " is more than a shape holds, " + std::to_string(kMaxDigits));
}

// n words of Word's, all from one engine.
template <typename G>
std::vector<std::string> Batch(std::size_t n, Shape shape, G&& engine) {
  std::vector<std::string> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(Word(shape, engine));
  return out;
}

// A list of the words, or MemoryError when Python cannot hold it.
py::list ToList(const std::vector<std::string>& words) {
  auto out = py::reinterpret_steal<py::list>(
      PyList_New(static_cast<Py_ssize_t>(words.size())));
  if (!out) throw py::error_already_set();
  for (std::size_t i = 0; i < words.size(); ++i) {
    PyObject* s = PyUnicode_FromStringAndSize(
        words[i].data(), static_cast<Py_ssize_t>(words[i].size()));
    if (s == nullptr) throw py::error_already_set();
    PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), s);
  }
  return out;
}

std::string Describe(std::uint64_t n, const Int& letters, const Int& digits) {
  return std::to_string(n) + " words of " + Repr(letters) + " letters and " +
         Repr(digits) + " digits";
}

py::str PyWord(const Int& letters, const Int& digits) {
  const Shape shape = WordShape(letters, digits);
  try {
    std::string w;
    {
      py::gil_scoped_release release;
      w = Word(shape, SystemRandom{});
    }
    return py::str(w.data(), w.size());
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  Raise(PyExc_MemoryError, "a word of " + Repr(letters) + " letters and " +
                               Repr(digits) + " digits does not fit in memory");
}

py::list PyWords(const Int& n, const Int& letters, const Int& digits,
                 bool unique, const std::optional<Int>& seed) {
  const std::optional<std::uint64_t> count = NonNegative(
      n, "n",
      static_cast<std::uint64_t>(std::numeric_limits<Py_ssize_t>::max()));
  if (!count)
    Raise(PyExc_MemoryError, "n=" + Repr(n) + " words do not fit in memory");
  const Shape shape = WordShape(letters, digits);
  std::optional<std::uint64_t> s;
  if (seed) {
    s = NonNegative(*seed, "seed", std::numeric_limits<std::uint64_t>::max());
    if (!s) {
      throw py::value_error("seed must be below 2**64, not " + Repr(*seed));
    }
  }
  std::vector<std::string> words;
  base::Error error;
  try {
    py::gil_scoped_release release;
    const auto size = static_cast<std::size_t>(*count);
    if (unique && s) {
      error = UniqueWords(shape, *count, std::mt19937_64(*s), &words);
    } else if (unique) {
      error = UniqueWords(shape, *count, SystemRandom{}, &words);
    } else if (s) {
      words = Batch(size, shape, std::mt19937_64(*s));
    } else {
      words = Batch(size, shape, SystemRandom{});
    }
  } catch (const std::bad_alloc&) {
    Raise(PyExc_MemoryError,
          Describe(*count, letters, digits) + " do not fit in memory");
  } catch (const std::length_error&) {
    Raise(PyExc_MemoryError,
          Describe(*count, letters, digits) + " do not fit in memory");
  }
  if (!error.ok()) throw py::value_error(error.message());
  return ToList(words);
}

std::uint64_t PyPoolSize(const Int& letters, const Int& digits) {
  return PoolSize(CountedShape(letters, digits));
}

double PyEntropyBits(const Int& letters, const Int& digits) {
  return EntropyBits(CountedShape(letters, digits));
}

}  // namespace
}  // namespace pronix::python

PYBIND11_MODULE(_pronix, m) {
  using namespace pronix::python;
  namespace py = pybind11;
  m.doc() = "The extension behind the package pronix; import pronix instead.";
  m.attr("__version__") = PRONIX_PYTHON_VERSION;

  m.def("word", &PyWord, py::arg("letters") = 3, py::arg("digits") = 2,
        R"(One word of the shape from the system's random source (getrandom).

The letters alternate between consonants and vowels, starting with either
by a coin toss; the digits follow: "kaz42", "ovi07". Letters past 6 give 6;
digits=0 gives letters alone.

Raises ValueError for a negative count, MemoryError for a word too long
for memory, TypeError for a count that is not an int.)");

  m.def("words", &PyWords, py::arg("n"), py::arg("letters") = 3,
        py::arg("digits") = 2, py::kw_only(),
        py::arg("unique").noconvert() = false, py::arg("seed") = py::none(),
        R"(A list of n words of the shape.

Without a seed the words come from the system's random source (getrandom),
as word() makes them. With seed=S (0 <= S < 2**64) they are exactly the
words that the C++ library's pronix::Word(shape, engine) gives when called
n times on one std::mt19937_64 engine(S), on every platform and with every
standard library: the same seed gives the same list.

unique=True gives n distinct words in random order, each of the shape's
pool_size() words as likely as any other, and raises ValueError, naming
the pool size, when the shape has fewer than n. With a seed, that batch
is the one the C++ library's pronix::UniqueWords(shape, n, engine) makes
on std::mt19937_64 engine(S) (not the words of unique=False).

Raises ValueError for a negative count or a seed out of range, MemoryError
for a batch too large for memory, TypeError for a count or seed that is
not an int, or a unique that is not a bool. The words are made without
the GIL held: other threads run meanwhile, and may call pronix too.)");

  m.def("pool_size", &PyPoolSize, py::arg("letters") = 3, py::arg("digits") = 2,
        R"(The number of distinct words of the shape: 218500 for the default,
1669625 for letters=6, digits=0, 10**d for letters=0, digits=d, and 1 (the
empty word) for letters=0, digits=0. Saturates at 2**64 - 1, as the C++
library's pronix::PoolSize does.

Raises ValueError for a negative count, OverflowError for more digits than
a shape holds, TypeError for a count that is not an int.)");

  m.def("entropy_bits", &PyEntropyBits, py::arg("letters") = 3,
        py::arg("digits") = 2,
        R"(The Shannon entropy, in bits, of one word of the shape as word() and
words() make them: 17.46 for the default shape, 20.67 for letters=6,
digits=0. A word of words(unique=True) carries log2(pool_size()) bits.

Raises ValueError for a negative count, OverflowError for more digits than
a shape holds, TypeError for a count that is not an int.)");
}
