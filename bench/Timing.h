#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <vector>

// The time of one run of an operation, in seconds.
inline double seconds(const std::function<void()> &operation) {
    QElapsedTimer timer;
    timer.start();
    operation();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// The median of repeated runs of an operation, in microseconds.
inline double medianMicros(const std::function<void()> &operation, int repetitions) {
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        operation();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// The medians of several operations run in turn, round after round, so that a change of the
// machine's load (other programs on a shared machine) meets every one of them alike.
inline std::vector<double>
interleavedMedianMicros(const std::vector<std::function<void()>> &operations, int repetitions) {
    std::vector<std::vector<double>> times(operations.size());
    for (int i = 0; i < repetitions; ++i)
        for (std::size_t k = 0; k < operations.size(); ++k) {
            QElapsedTimer timer;
            timer.start();
            operations[k]();
            times[k].push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
        }
    std::vector<double> medians;
    for (std::vector<double> &runs : times) {
        std::sort(runs.begin(), runs.end());
        medians.push_back(runs.at(runs.size() / 2));
    }
    return medians;
}
