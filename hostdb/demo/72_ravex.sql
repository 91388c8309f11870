-- Ravex registration demo (company 4): two fleet types, one already at Ravex; the vehicles' types,
-- tares and fleet numbers; orders 90030 (two items, nothing of it at Ravex yet, customer 105 of a type
-- not at Ravex) and 90031 (customer 102 already at Ravex, its type not; one item of a registered product).
INSERT INTO norva_fro.tipo_frota (codigo_tipo, descricao, capacidade_kg, capacidade_m3, id_integracao_ravex) VALUES
  (1, 'TRUCK', 12500.00, 45.50, NULL),
  (2, 'TOCO', 6000.00, 24.00, 'RVX-TIP-2');

UPDATE norva_fro.equipamento
   SET codigo_tipo = CASE WHEN codigo_equipamento IN (2, 5) THEN 2 ELSE 1 END,
       tara_kg = 4000 + codigo_equipamento * 250.5,
       numero_patrimonio = 'FROTA-' || LPAD(CAST(codigo_equipamento AS varchar), 3, '0');

INSERT INTO norva_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, codigo_cliente, codigo_cliente_remessa,
                              sequencial_local_entrega, codigo_representante, sequencial_categoria_pedido, fechado,
                              situacao, situacao_sintegra, data_emissao, data_faturamento, data_entrega,
                              hora_inicial, hora_final, valor, observacao)
SELECT s.pedido, 4, s.pedido - 30000, s.cliente, NULL, NULL, c.codigo_representante, 1, 1, 'F', NULL,
       date_trunc('day', LOCALTIMESTAMP) - interval '2 days' + interval '9 hours 30 minutes',
       NULL,
       date_trunc('day', LOCALTIMESTAMP) + interval '1 day 8 hours',
       NULL, NULL, s.valor, s.observacao
  FROM (VALUES (90030, 105, 1234.56, 'ENTREGAR PELA MANHÃ'),
               (90031, 102, 179.70, NULL)) AS s(pedido, cliente, valor, observacao)
  JOIN norva_fin.cliente c ON c.codigo_cliente = s.cliente;

-- 90030: picanha sold by weight, 12,5 kg at 69,90; bacon by unit, 4 units of 1 kg on average.
-- 90031: contra filé by unit, 3 units of 1,1 kg on average.
INSERT INTO norva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                   quantidade_expedido, quantidade_peso, tipo_unidade_medida, peso_medio_estoque,
                                   expedido, modo_embarque, valor_unitario, rotulo) VALUES
  (900301, 90030, 1, 12.5, NULL, NULL, 'P', 1.0, 0, NULL, 69.90, NULL),
  (900302, 90030, 5, 4, NULL, NULL, 'U', 1.0, 0, NULL, 32.00, NULL),
  (900311, 90031, 3, 3, NULL, NULL, 'U', 1.1, 0, NULL, 59.90, NULL);
