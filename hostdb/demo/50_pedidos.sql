-- Demo sales orders: 240 orders spread over the last 60 days (dates follow the current date) and a
-- set of orders with fixed numbers from 90001 on for particular situations. Every value is derived
-- from the order number, so each load gives the same data relative to its day.

-- Bulk orders 10001..10240 of companies 1, 2, 3, 4, 5 and 7. Status 'F' (billed) is the status the
-- companies route; some orders are open ('A'), cancelled ('C') or rejected ('R'), some not closed.
INSERT INTO norva_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, codigo_cliente, codigo_cliente_remessa,
                              sequencial_local_entrega, codigo_representante, sequencial_categoria_pedido, fechado,
                              situacao, situacao_sintegra, data_emissao, data_faturamento, data_entrega,
                              hora_inicial, hora_final, observacao)
SELECT 10000 + b.k,
       b.empresa,
       50000 + b.k,
       b.cliente,
       b.remessa,
       CASE coalesce(b.remessa, b.cliente)
         WHEN 107 THEN 201 + b.k % 3
         WHEN 102 THEN CASE WHEN b.k % 2 = 0 THEN 206 END
         WHEN 101 THEN CASE WHEN b.k % 5 = 0 THEN 204 END
         WHEN 105 THEN CASE WHEN b.k % 4 = 0 THEN 205 END
       END,
       c.codigo_representante,
       CASE WHEN b.k % 5 = 0 THEN 2 WHEN b.k % 11 = 0 THEN 3 ELSE 1 END,
       CASE WHEN b.k % 23 = 0 THEN 0 ELSE 1 END,
       b.situacao,
       CASE WHEN b.k % 31 = 0 THEN 'B' WHEN b.k % 7 = 0 THEN 'H' END,
       b.emissao,
       CASE WHEN b.situacao <> 'A' THEN b.emissao + least(b.k % 3, b.dias) * interval '1 day' END,
       CASE WHEN b.k % 27 <> 0 THEN date_trunc('day', b.emissao) + (1 + b.k % 4) * interval '1 day' END,
       CASE WHEN b.k % 6 = 0 THEN 480 END,
       CASE WHEN b.k % 6 = 0 THEN 525 END,
       CASE WHEN b.k % 4 = 0 THEN 'ENTREGAR NO PERÍODO DA MANHÃ - RECEBIMENTO PELA DOCA 2' END
  FROM (SELECT k,
               (ARRAY[1, 2, 3, 4, 5, 7])[1 + k % 6] AS empresa,
               (ARRAY[101, 102, 103, 104, 105, 106, 107, 108, 109, 110,
                      111, 112, 113, 114, 115, 116, 117, 118, 119, 120])[1 + (k * 7 + k / 6) % 20] AS cliente,
               CASE WHEN k % 17 = 0 AND (ARRAY[101, 102, 103, 104, 105, 106, 107, 108, 109, 110,
                      111, 112, 113, 114, 115, 116, 117, 118, 119, 120])[1 + (k * 7 + k / 6) % 20] <> 102 THEN 102 END AS remessa,
               CASE WHEN k % 19 = 0 THEN 'C' WHEN k % 29 = 0 THEN 'R' WHEN k % 13 = 0 THEN 'A' ELSE 'F' END AS situacao,
               (k * 37 + k / 5) % 60 AS dias,
               date_trunc('day', LOCALTIMESTAMP) - ((k * 37 + k / 5) % 60) * interval '1 day'
                 + (7 + k % 10) * interval '1 hour' + (k % 4) * interval '15 minutes' AS emissao
          FROM generate_series(1, 240) AS k) b
  JOIN norva_fin.cliente c ON c.codigo_cliente = b.cliente;

-- Orders with fixed numbers for particular situations (see hostdb/README.md).
INSERT INTO norva_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, codigo_cliente, codigo_cliente_remessa,
                              sequencial_local_entrega, codigo_representante, sequencial_categoria_pedido, fechado,
                              situacao, situacao_sintegra, data_emissao, data_faturamento, data_entrega,
                              hora_inicial, hora_final, observacao)
SELECT s.pedido, s.empresa, s.pedido - 30000, s.cliente, NULL, s.local_entrega, c.codigo_representante,
       s.categoria, 1, s.situacao, s.sintegra,
       date_trunc('day', LOCALTIMESTAMP) - s.dias_emissao * interval '1 day' + interval '9 hours',
       date_trunc('day', LOCALTIMESTAMP) - s.dias_faturamento * interval '1 day' + interval '15 hours',
       date_trunc('day', LOCALTIMESTAMP) - s.dias_entrega * interval '1 day',
       NULL, NULL, s.observacao
  FROM (VALUES
    (90001, 3, 104, NULL, 1, 'F', NULL, 3, 2, -1, 'TODOS OS ITENS JÁ ROTULADOS'),
    (90002, 3, 106, NULL, 1, 'F', 'B', 4, 3, -1, 'CLIENTE BLOQUEADO NA SEFAZ'),
    (90003, 3, 105, NULL, 1, 'F', 'H', 5, 4, -2, NULL),
    (90004, 3, 107, 201, 1, 'C', NULL, 6, 5, 0, 'PEDIDO CANCELADO APÓS O ENVIO'),
    (90005, 3, 113, NULL, 2, 'F', NULL, 2, 1, -2, NULL),
    (90006, 3, 103, NULL, 2, 'F', NULL, 2, 1, -2, NULL),
    (90007, 7, 112, NULL, 1, 'F', NULL, 5, -2, -4, 'FATURAMENTO PROGRAMADO'),
    (90008, 4, 102, 206, 1, 'F', NULL, 45, 44, 1, 'ENTREGA REPROGRAMADA'),
    (90009, 3, 101, 204, 1, 'F', NULL, 3, 2, -1, 'EXPORTAÇÃO - ENTREGA NO URUGUAI'),
    (90010, 3, 101, NULL, 1, 'F', 'H', 8, 7, -1, NULL),
    (90011, 3, 105, NULL, 1, 'F', 'H', 8, 7, -1, NULL),
    (90012, 3, 106, NULL, 1, 'F', 'H', 8, 7, -1, NULL),
    (90013, 3, 113, NULL, 1, 'F', 'H', 10, 9, -1, NULL),
    (90014, 3, 104, NULL, 1, 'F', 'H', 10, 9, -1, NULL),
    (90015, 2, 117, NULL, 1, 'F', NULL, 7, 6, -1, NULL),
    (90016, 3, 101, NULL, 1, 'F', NULL, 1, 0, -2, 'PEDIDO COM TRÊS ITENS'),
    (90017, 5, 111, NULL, 1, 'F', NULL, 1, 0, -2, NULL),
    (90018, 5, 110, NULL, 1, 'F', NULL, 2, 1, -3, 'EXPORTAÇÃO ARGENTINA'),
    (90019, 1, 108, NULL, 1, 'F', NULL, 1, 0, -1, NULL),
    (90020, 1, 108, NULL, 1, 'F', NULL, 2, 1, -1, NULL),
    (90021, 2, 104, NULL, 1, 'F', NULL, 1, 0, -2, NULL),
    (90022, 2, 102, NULL, 1, 'F', NULL, 1, 0, -2, NULL),
    (90023, 6, 101, NULL, 1, 'F', NULL, 1, 0, -2, 'EMPRESA SEM PARÂMETROS'),
    (90024, 6, 104, NULL, 1, 'F', NULL, 3, 2, -1, 'EMPRESA SEM PARÂMETROS')
  ) AS s(pedido, empresa, cliente, local_entrega, categoria, situacao, sintegra,
         dias_emissao, dias_faturamento, dias_entrega, observacao)
  JOIN norva_fin.cliente c ON c.codigo_cliente = s.cliente;

-- Items of the bulk orders: 1 to 4 per order, covering the branches of the item measures (expedited
-- or not, unit items and items sold by weight, weight unit KG or not, null quantities and weights,
-- boarding mode 'B'). The first item of every order is unlabelled; later ones may carry a label.
INSERT INTO norva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                   quantidade_expedido, quantidade_peso, tipo_unidade_medida, peso_medio_estoque,
                                   expedido, modo_embarque, valor_unitario, rotulo)
SELECT i.pedido * 10 + i.j,
       i.pedido,
       pr.sequencial_produto,
       i.quantidade,
       CASE WHEN i.expedido = 1 THEN
         CASE i.m % 4 WHEN 0 THEN 0 WHEN 1 THEN NULL ELSE greatest(i.quantidade - 1, 1) END
       END,
       CASE WHEN i.expedido = 1 AND i.m % 5 <> 0 THEN
         CASE WHEN pr.codigo_unidade_medida = 'KG' THEN round(i.quantidade * 0.98, 3)
              ELSE round(i.quantidade * coalesce(pr.peso_liquido, 1) * 1.02, 3) END
       END,
       CASE WHEN pr.codigo_unidade_medida = 'KG' THEN 'P' ELSE 'U' END,
       CASE WHEN i.m % 6 <> 0 THEN round(pr.peso_liquido * (1 + (i.m % 5) / 100.0), 4) END,
       i.expedido,
       CASE i.m % 7 WHEN 0 THEN 'B' WHEN 1 THEN 'N' END,
       CASE WHEN i.m % 43 <> 0 THEN pr.preco_venda END,
       CASE WHEN i.m % 9 = 0 AND i.j > 1 THEN 'ETQ' || lpad((i.pedido * 10 + i.j)::text, 9, '0') END
  FROM (SELECT p.sequencial_pedido AS pedido, k, j, k + j AS m,
               1 + (k * 3 + j * 5 + k / 4) % 18 AS produto,
               CASE WHEN (k + j) % 3 = 0 THEN 1 ELSE 0 END AS expedido,
               CASE WHEN (k + j) % 37 = 0 THEN NULL
                    ELSE 1 + (k * j) % 20 END AS quantidade
          FROM norva_ven.pedido p
          CROSS JOIN LATERAL (SELECT p.sequencial_pedido - 10000 AS k) kk
          CROSS JOIN LATERAL generate_series(1, 1 + kk.k % 4) AS j
         WHERE p.sequencial_pedido BETWEEN 10001 AND 10240) i
  JOIN norva_ven.produto pr ON pr.sequencial_produto = i.produto;

-- Items weighed in kilograms get fractional quantities.
UPDATE norva_ven.item_pedido it
   SET quantidade = round(it.quantidade * 1.75, 3)
 WHERE it.tipo_unidade_medida = 'P' AND it.quantidade IS NOT NULL
   AND it.sequencial_pedido BETWEEN 10001 AND 10240;

-- Items of the fixed orders: two each, three for 90016, none expedited.
INSERT INTO norva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                   quantidade_expedido, quantidade_peso, tipo_unidade_medida, peso_medio_estoque,
                                   expedido, modo_embarque, valor_unitario, rotulo)
SELECT p.sequencial_pedido * 10 + j,
       p.sequencial_pedido,
       pr.sequencial_produto,
       CASE WHEN pr.codigo_unidade_medida = 'KG' THEN 7.5 * j ELSE 3 * j END,
       NULL, NULL,
       CASE WHEN pr.codigo_unidade_medida = 'KG' THEN 'P' ELSE 'U' END,
       pr.peso_liquido,
       0, NULL,
       pr.preco_venda,
       CASE WHEN p.sequencial_pedido = 90001 THEN 'ETQ-90001-' || j END
  FROM norva_ven.pedido p
  CROSS JOIN LATERAL generate_series(1, CASE WHEN p.sequencial_pedido = 90016 THEN 3 ELSE 2 END) AS j
  JOIN norva_ven.produto pr
    ON pr.sequencial_produto = (ARRAY[1, 3, 4, 6, 8, 10, 12, 13, 14, 16, 17, 5])[1 + (p.sequencial_pedido + j * 5) % 12]
 WHERE p.sequencial_pedido >= 90001;

-- Order value: sum of the items' quantity times price.
UPDATE norva_ven.pedido p
   SET valor = v.valor
  FROM (SELECT sequencial_pedido,
               sum(round(coalesce(quantidade, 0) * coalesce(valor_unitario, 0), 2)) AS valor
          FROM norva_ven.item_pedido
         GROUP BY sequencial_pedido) v
 WHERE v.sequencial_pedido = p.sequencial_pedido;
