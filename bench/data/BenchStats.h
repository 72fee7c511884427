#pragma once

#include <algorithm>
#include <vector>

// The figures every benchmark quotes: the median of its runs, with the minimum and the
// maximum (never the best run alone).
namespace BenchStats
{

struct Stats {
    double median = 0, min = 0, max = 0;
};

template <typename List> Stats of(const List &runs)
{
    std::vector<double> v(runs.begin(), runs.end());
    Stats s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2];
    s.min = v.front();
    s.max = v.back();
    return s;
}

} // namespace BenchStats
