// For scripts that node runs with web-ifc (the IFC reader of many viewers,
// installed under /usr/local/lib/kv-node): a JavaScript function
// measure(api, model, mesh) giving the triangles web-ifc made of one
// product, whether they are closed when their vertices are matched by
// position (to a micrometre: every edge once each way), and the signed
// volume they hold, in metres. Appended to a script, it is declared before
// the script runs.
#pragma once

inline constexpr const char *kWebIfcMeasure = R"JS(
function measure(api, model, mesh) {
  let triangles = 0, volume = 0;
  const edges = new Map();
  for (let g = 0; g < mesh.geometries.size(); g++) {
    const placed = mesh.geometries.get(g);
    const geometry = api.GetGeometry(model, placed.geometryExpressID);
    const v = api.GetVertexArray(geometry.GetVertexData(), geometry.GetVertexDataSize());
    const ix = api.GetIndexArray(geometry.GetIndexData(), geometry.GetIndexDataSize());
    const m = placed.flatTransformation;
    const p = k => {
      const x = v[6 * k], y = v[6 * k + 1], z = v[6 * k + 2];
      return [m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
              m[2] * x + m[6] * y + m[10] * z + m[14]].map(c => Math.round(c * 1e6) / 1e6);
    };
    for (let t = 0; t < ix.length; t += 3, triangles++) {
      const [a, b, c] = [p(ix[t]), p(ix[t + 1]), p(ix[t + 2])];
      volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                 a[2] * (b[0] * c[1] - b[1] * c[0])) / 6;
      for (const [u, w] of [[a, b], [b, c], [c, a]]) {
        const key = u.join() + '>' + w.join();
        edges.set(key, (edges.get(key) || 0) + 1);
      }
    }
  }
  let closed = true;
  for (const [key, n] of edges) {
    const [u, w] = key.split('>');
    if (n !== 1 || edges.get(w + '>' + u) !== 1) closed = false;
  }
  return {triangles, closed, volume};
}
)JS";
