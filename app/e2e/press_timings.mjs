// An expression for the page, for measurements: puts a listener of its own on the window, which
// hears a press on the drawing area after the page's handler has drawn the map, and keeps in
// window.pressTimings the press's time stamp, the end of that handler and the start of the next
// frame's callbacks. The page itself keeps no times. Installs it once; gives true.
export const watchPresses = `(() => {
  if (!('pressTimings' in window)) {
    window.pressTimings = null;
    window.addEventListener('pointerdown', (event) => {
      if (event.target.id !== 'area')
        return;
      const timings = { press: event.timeStamp, canvas: performance.now(), frame: null };
      window.pressTimings = timings;
      requestAnimationFrame(() => { timings.frame = performance.now(); });
    });
  }
  return true;
})()`;
