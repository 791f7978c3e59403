#pragma once

#include "record/Timeserie.h"

// A single-degree-of-freedom oscillator of unit mass with a bilinear hysteretic
// spring, at rest at the start, excited at its base by a record:
//     u'' + 2 xi omega u' + f_s(u) = -g x(t),
// with x in g, g in cm/s², u in cm and the spring force f_s in cm/s² (force per
// unit mass). The spring is elastic with stiffness k = omega² up to the yield
// force f_y and then hardens with stiffness alpha k (alpha = 0: elastic -
// perfectly plastic); unloading is elastic again (kinematic hardening). The
// damping is viscous, 2 xi omega of the elastic stiffness, whatever the spring
// does.
//
// The record is integrated on the sub-step grid of the elastic oscillators
// (SubStepCount sub-steps per record step, the excitation linear between
// samples) by Newmark's average-acceleration method (beta = 1/4, gamma = 1/2).
// The spring force at the end of each sub-step is found by Newton-Raphson
// iteration on the residual of the sub-step's equilibrium. The spring is
// piecewise linear, so each iterate is the root of the linear extension of the
// branch (elastic, yielding up, yielding down) the previous iterate lies on, and
// the iteration has converged, exactly, when an iterate stays on the branch that
// produced it: two iterations when the spring starts or stops yielding, one
// otherwise.

struct BilinearSpring {
    double YieldForce = 0;     // cm/s²; infinity gives an elastic oscillator
    double PostYieldRatio = 0; // alpha, 0 <= alpha <= 1 (1: elastic, for checks)
};

// The peaks over the sub-step end points, from rest.
struct InelasticPeaks {
    double Displacement = 0;      // |u| max, cm
    double Velocity = 0;          // |u'| max, cm/s
    double TotalAcceleration = 0; // |u'' + g x| / g max, g
    bool Yielded = false;         // the spring reached its yield force at some sub-step
};

// The record's excitation and the settings the oscillator takes besides its
// spring.
struct InelasticInput {
    const DOUBLEVECTOR* Series = nullptr; // ground acceleration, g
    double Dt = 0.01;                     // s
    double Gravity = 980;                 // cm/s²
    double MaxDtOverT = 0.02;             // largest sub-step / period
    double DampingRatio = 0.05;
};

// Integrates the oscillator of `period` (s) with the spring `bilinear` over the whole
// series. Returns false, with the peaks zero, when the series is empty or
// SubStepCount gives 0 for the period; a one-sample series gives zero peaks and
// true. Peaks that are not finite mean the integration broke down; callers check.
bool ComputeInelasticPeakResponse(const InelasticInput& input, double period,
                                  const BilinearSpring& bilinear, InelasticPeaks& peaks);
