// Times the shapes of geometry_booleans.cpp with manifold-3d, one thread, so
// that the solid booleans can be compared side by side on one machine.
// Not part of the build or of CI. Run:
//   npm install --prefix /tmp/manifold manifold-3d
//   node bench/manifold_side_by_side.mjs [/tmp/manifold/node_modules/manifold-3d]
const dir = process.argv[2] || '/tmp/manifold/node_modules/manifold-3d';
const Module = (await import(`${dir}/manifold.js`)).default;

const wasm = await Module();
wasm.setup();
const { Manifold, Mesh } = wasm;

// A sphere of n meridians and m parallels, the way kwNewSphere builds it.
function uvSphere(r, n, m) {
  const p = [0, 0, r];
  for (let k = 1; k < m; ++k) {
    const phi = (k * Math.PI) / m;
    for (let i = 0; i < n; ++i) {
      const t = (2 * Math.PI * i) / n;
      p.push(r * Math.sin(phi) * Math.cos(t), r * Math.sin(phi) * Math.sin(t), r * Math.cos(phi));
    }
  }
  p.push(0, 0, -r);
  const ring = (k, i) => 1 + (k - 1) * n + i;
  const south = (m - 1) * n + 1;
  const tri = [];
  for (let i = 0; i < n; ++i) tri.push(0, ring(1, i), ring(1, (i + 1) % n));
  for (let k = 1; k <= m - 2; ++k)
    for (let i = 0; i < n; ++i) {
      const j = (i + 1) % n;
      tri.push(ring(k, i), ring(k + 1, i), ring(k + 1, j), ring(k, i), ring(k + 1, j), ring(k, j));
    }
  for (let i = 0; i < n; ++i) tri.push(south, ring(m - 1, (i + 1) % n), ring(m - 1, i));
  const mesh = new Mesh({ numProp: 3, vertProperties: new Float32Array(p), triVerts: new Uint32Array(tri) });
  mesh.merge();
  return new Manifold(mesh);
}

function box(l, w, h) { return Manifold.cube([l, w, h], false); }

function wallWithDoorAndWindows(x0, windows) {
  let wall = box(5, 0.3, 3).translate(x0, 0, 0);
  for (let k = 0; k <= windows; ++k) {
    const hole = k === 0 ? box(0.9, 0.5, 2.2).translate(x0 + 0.4, -0.1, -0.1)
                         : box(1, 0.5, 1.2).translate(x0 + 0.3 + 1.6 * k, -0.1, 0.9);
    const next = wall.subtract(hole);
    next.numTri();  // forces the operation
    wall.delete(); hole.delete();
    wall = next;
  }
  return wall;
}

const cases = {
  Sphere64MinusCylinder64: () => {
    const sphere = uvSphere(1, 64, 64);
    const drill = Manifold.cylinder(3, 0.3, 0.3, 64).translate(0.1, 0.05, -1.5);
    return () => { const r = sphere.subtract(drill); const t = r.numTri(); r.delete(); return t; };
  },
  WallMinusDoorAndTwoWindows: () => () => { const w = wallWithDoorAndWindows(0, 2); const t = w.numTri(); w.delete(); return t; },
  UnionOfHundredHelixBoxes: () => () => {
    let body = null;
    for (let k = 0; k < 100; ++k) {
      const angle = (k * 2 * Math.PI) / 20;
      const b = box(1, 0.4, 0.3).translate(-0.5, -0.2, 0).rotate([0, 0, ((angle + Math.PI / 2) * 180) / Math.PI])
        .translate(2 * Math.cos(angle), 2 * Math.sin(angle), 0.1 * k);
      if (!body) { body = b; continue; }
      const next = body.add(b);
      next.numTri();
      body.delete(); b.delete();
      body = next;
    }
    const t = body.numTri(); body.delete(); return t;
  },
  ThousandWallsTwoWindowsEach: () => () => {
    let t = 0;
    for (let w = 0; w < 1000; ++w) { const wall = wallWithDoorAndWindows(w * 6.0, 2); t += wall.numTri(); wall.delete(); }
    return t;
  },
};
for (const n of [16, 32, 64, 128, 256, 512])
  cases[`SphereMinusCylinderGrowth/${n}`] = () => {
    const sphere = uvSphere(1, n, n);
    const drill = Manifold.cylinder(3, 0.3, 0.3, n).translate(0.1, 0.05, -1.5);
    return () => { const r = sphere.subtract(drill); const t = r.numTri(); r.delete(); return t; };
  };

// A unit cube turned by a hair about its centre before each of twenty unions
// (the hairs of ChainHair in geometry_booleans.cpp, in degrees here).
function chainHair(k) {
  const golden = 0.6180339887498949;
  const size = Math.pow(10, -9 + 3 * ((k * golden) % 1));
  const deg = 180 / Math.PI;
  return [size * Math.cos(k * 1.1) * deg, size * Math.sin(k * 1.7) * deg, size * Math.cos(k * 2.3 + 0.5) * deg];
}
cases.NearCoincidentUnionChain = () => () => {
  let body = box(1, 1, 1);
  let turning = box(1, 1, 1);
  for (let k = 0; k < 20; ++k) {
    const centred = turning.translate(-0.5, -0.5, -0.5);
    const turned = centred.rotate(chainHair(k));
    const next = turned.translate(0.5, 0.5, 0.5);
    centred.delete(); turned.delete(); turning.delete();
    turning = next;
    const united = body.add(turning);
    united.numTri();
    body.delete();
    body = united;
  }
  const t = body.numTri(); body.delete(); turning.delete(); return t;
};

for (const [name, make] of Object.entries(cases)) {
  const run = make();
  // Warm up for 300 ms: one run is not enough for the engine to have
  // compiled the hot WebAssembly functions at its optimising tier, and the
  // first shape was timed about a third slower than the same shape later.
  const warm = performance.now();
  do run(); while (performance.now() - warm < 300);
  const times = [];
  let faces = 0;
  for (let rep = 0; rep < 5; ++rep) {
    const start = process.cpuUsage();
    let iterations = 0;
    const wall = performance.now();
    do { faces = run(); ++iterations; } while (performance.now() - wall < 200);
    const used = process.cpuUsage(start);
    times.push((used.user + used.system) / 1000 / iterations);
  }
  times.sort((a, b) => a - b);
  console.log(`${name.padEnd(36)} ${times[2].toFixed(3).padStart(10)} ms CPU (median of 5)  faces ${faces}`);
}
